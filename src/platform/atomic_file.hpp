#pragma once
// Small files that must never be seen half written: a settings file changed
// by the window and the command line at the same time.
#include <expected>
#include <filesystem>
#include <string>

namespace pelmora::platform {

// The whole file, or the errno of the failure (ENOENT when it is missing).
std::expected<std::string, int> read_small_file(const std::filesystem::path& path);

// Writes `text` to a new file beside `path`, flushes it to the disk, renames
// it over `path` and flushes the folder, so a reader sees the old file or
// the new one, never a mix, even after a crash. Creates the folder (0700)
// when missing. 0, or the errno of the failure.
int write_file_atomically(const std::filesystem::path& path, const std::string& text);

// Renames `path` to `to`, refusing to replace an existing `to`; 0 or errno.
int rename_aside(const std::filesystem::path& path, const std::filesystem::path& to);

// An exclusive advisory lock on `path` (created if needed) held until the
// object is destroyed: read-modify-write cycles of several processes take
// turns. A lock that cannot be had is not held (held() false).
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace pelmora::platform
