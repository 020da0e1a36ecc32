// Every test of this program keeps what it remembers (the fingerprint
// store) in a folder of its own, removed at the end, never in the cache of
// the account running the tests. Tests about the cache base set it themselves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class PrivateCache : public ::testing::Environment {
public:
    void SetUp() override {
        char name[] = "/tmp/pelmora-test-cache-XXXXXX";
        if (::mkdtemp(name) == nullptr) return;
        folder_ = name;
        ::setenv("XDG_CACHE_HOME", name, 1);
    }
    void TearDown() override {
        if (folder_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

private:
    std::string folder_;
};

[[maybe_unused]] const auto* const kPrivateCache = ::testing::AddGlobalTestEnvironment(new PrivateCache);

}  // namespace
