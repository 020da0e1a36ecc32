#pragma once
// Fixtures of the Trash tests: a home whose Trash is the default
// ~/.local/share/Trash, and a second file system for a volume's own Trash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cleanup/deletion.hpp"
#include "support/fixtures.hpp"
#include "support/scoped_mounts.hpp"

namespace pelmora::cleanup::trash_test {

namespace fs = std::filesystem;

inline const std::string kUid = std::to_string(::getuid());

struct FixtureHome {
    test::TempDir home;
    test::ScopedEnv home_env{"HOME", home.path().string()};
    test::ScopedEnv data_env{"XDG_DATA_HOME", std::nullopt};
    fs::path trash() const { return home / ".local/share/Trash"; }
};

// A tmpfs mounted inside the fixture stands for another volume.
struct OtherVolume : ::testing::Test {
    FixtureHome h;
    test::TempDir tmp;
    test::ScopedMounts mounts;
    fs::path top = tmp / "volume";

    void SetUp() override {
        if (!mounts.mount(top, "tmpfs")) GTEST_SKIP() << "no second file system here: " << mounts.error();
    }
};

inline Json to_trash(const std::vector<std::string>& paths) {
    auto reply = delete_files_command(paths, Mode::ToTrash);
    EXPECT_TRUE(reply.has_value()) << reply.error();
    return reply ? *reply : Json();
}

inline struct stat lstat_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
}

inline ino_t inode_of(const fs::path& p) {
    return lstat_of(p).st_ino;
}

inline mode_t mode_of(const fs::path& p) {
    return lstat_of(p).st_mode & 07777;
}

}  // namespace pelmora::cleanup::trash_test
