#include "platform/home.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pelmora::platform {

std::optional<std::filesystem::path> home_dir() {
    if (const char* env = std::getenv("HOME"); env && *env) return std::filesystem::path(env);
    return account_home_dir();
}

std::optional<std::filesystem::path> account_home_dir() {
    long bufsize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(bufsize > 0 ? static_cast<size_t>(bufsize) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_dir && *result->pw_dir)
        return std::filesystem::path(result->pw_dir);
    return std::nullopt;
}

}  // namespace pelmora::platform
