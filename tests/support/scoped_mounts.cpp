/*
 * Mounts fresh file systems or bind mounts for a test and records each point that succeeded, so
 * the destructor can unmount them in reverse order. A failed call records nothing and overwrites
 * error_ with its message.
 */
#include "support/scoped_mounts.hpp"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace pelmora::test {

bool ScopedMounts::mount(const std::filesystem::path& point, const std::string& type, const std::string& options) {
    std::error_code ec;
    // A failure to create the folder is ignored here; the mount call then fails and reports why.
    std::filesystem::create_directories(point, ec);
    // The type also stands as the source name.
    if (::mount(type.c_str(), point.c_str(), type.c_str(), 0, options.empty() ? nullptr : options.c_str()) != 0) {
        error_ = "cannot mount " + type + " at " + point.string() + ": " + std::strerror(errno);
        return false;
    }
    points_.push_back(point);
    return true;
}

bool ScopedMounts::bind(const std::filesystem::path& source, const std::filesystem::path& point) {
    std::error_code ec;
    std::filesystem::create_directories(point, ec);
    if (::mount(source.c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        error_ = "cannot bind " + source.string() + " at " + point.string() + ": " + std::strerror(errno);
        return false;
    }
    points_.push_back(point);
    return true;
}

ScopedMounts::~ScopedMounts() {
    // Detached, so a descriptor still open inside cannot keep a mount.
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
}

}  // namespace pelmora::test
