#include "platform/home.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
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
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir &&
        *result->pw_dir)
        return std::filesystem::path(result->pw_dir);
    return std::nullopt;
}

std::vector<std::filesystem::path> account_database_homes() {
    // The enumeration position is shared by the whole process.
    static std::mutex enumeration;
    std::lock_guard lock(enumeration);
    std::vector<std::filesystem::path> homes;
    std::vector<char> buf(16384);
    ::setpwent();
    while (true) {
        passwd pw{};
        passwd* result = nullptr;
        int err = ::getpwent_r(&pw, buf.data(), buf.size(), &result);
        if (err == ERANGE && buf.size() < (1u << 20)) {
            buf.resize(buf.size() * 2);  // the same entry is read again
            continue;
        }
        if (err != 0 || !result) break;
        if (result->pw_dir && *result->pw_dir) homes.emplace_back(result->pw_dir);
    }
    ::endpwent();
    return homes;
}

}  // namespace pelmora::platform
