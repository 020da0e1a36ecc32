#pragma once
// File systems mounted for one test (the tests run as root), unmounted when
// the scope ends, the last mounted first. Declare it after the TempDir that
// holds the mount points, so the mounts are gone before the folder is removed.
#include <filesystem>
#include <string>
#include <vector>

namespace pelmora::test {

class ScopedMounts {
public:
    ScopedMounts() = default;
    ~ScopedMounts();
    ScopedMounts(const ScopedMounts&) = delete;
    ScopedMounts& operator=(const ScopedMounts&) = delete;

    // Mounts a fresh `type` file system (tmpfs, proc, sysfs, ...) at `point`,
    // creating the folder first, with the file system's `options` ("size=256k")
    // when given. False (with error() saying why) on failure.
    bool mount(const std::filesystem::path& point, const std::string& type, const std::string& options = {});
    // Shows the folder `source` again at `point` (a bind mount), creating `point` first.
    bool bind(const std::filesystem::path& source, const std::filesystem::path& point);
    const std::string& error() const { return error_; }

private:
    std::vector<std::filesystem::path> points_;
    std::string error_;
};

}  // namespace pelmora::test
