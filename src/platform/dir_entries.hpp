#pragma once
// Descriptor-level building blocks of every directory walk: folders opened
// relative to a folder descriptor without following links, listings read in
// the file system's own order with their d_type, and metadata read relative
// to the folder (statx). The walker in dir_walk.hpp is built on these; scans
// that only need one listing use them directly.
#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelmora::platform {

// Owns one file descriptor and closes it on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

enum class EntryType : uint8_t { Unknown, Regular, Directory, Symlink, Other };

EntryType entry_type_of_mode(uint32_t mode);

// How much metadata to read. Basic: type, length, blocks, device, inode, link
// count and the access/modification times; WithBirth adds the creation time
// where the file system records one.
enum class StatDetail : uint8_t { None, Basic, WithBirth };

struct FileStat {
    EntryType type = EntryType::Unknown;
    uint32_t mode = 0;
    uint64_t size = 0;    // length in bytes
    uint64_t blocks = 0;  // allocated 512-byte blocks
    uint64_t dev = 0;     // device number (major/minor packed with makedev)
    uint64_t ino = 0;
    uint64_t nlink = 0;
    // Seconds since 1970 (may be negative); absent when the system gives none.
    std::optional<int64_t> atime;
    std::optional<int64_t> mtime;
    std::optional<int64_t> btime;
    // Modification and status-change times in nanoseconds since 1970 (0 when
    // the system gives none): what tells a file rewritten within one second.
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;

    uint64_t allocated_bytes() const { return blocks * 512; }
};

// Opens the folder `name` relative to `dirfd` (AT_FDCWD for a plain path)
// read-only and close-on-exec. Without `follow_link` a symbolic link at `name`
// is refused instead of being followed. Invalid on failure (errno set).
UniqueFd open_dir_at(int dirfd, const char* name, bool follow_link = false);
UniqueFd open_dir(const std::filesystem::path& path, bool follow_link = false);

// Metadata of `name` relative to `dirfd`, following a link at `name` only
// when asked. An empty `name` means `dirfd` itself. nullopt on failure.
std::optional<FileStat> stat_at(int dirfd, const char* name, bool follow_link,
                                StatDetail detail = StatDetail::Basic);
std::optional<FileStat> stat_fd(int fd, StatDetail detail = StatDetail::Basic);
std::optional<FileStat> stat_path(const std::filesystem::path& path, bool follow_link,
                                  StatDetail detail = StatDetail::Basic);

// One raw directory entry; `name` stays valid until the next call to next().
struct RawEntry {
    std::string_view name;
    EntryType type = EntryType::Unknown;  // from d_type; Unknown where the file system gives none
    uint64_t ino = 0;
};

// Reads a folder's entries with getdents64, in the order the file system
// returns them, leaving out "." and "..". Does not own the descriptor.
class DirReader {
public:
    explicit DirReader(int dirfd, size_t buffer_size = 32 * 1024);
    // Reads into a caller's buffer (at least a few KiB), which must outlive the reader.
    DirReader(int dirfd, char* buffer, size_t buffer_size);
    // The next entry, or nullopt at the end or after a read error.
    std::optional<RawEntry> next();
    // The errno of a failed read, 0 when the listing ended normally.
    int error() const { return error_; }

private:
    int fd_;
    std::unique_ptr<char[]> owned_;
    char* buf_;
    size_t cap_;
    size_t len_ = 0;
    size_t pos_ = 0;
    int error_ = 0;
    bool done_ = false;
};

struct ListedEntry {
    std::string name;
    EntryType type = EntryType::Unknown;
};

// The whole listing of an open folder, or nullopt when it cannot be read.
std::optional<std::vector<ListedEntry>> list_dir(int dirfd);
// The whole listing of the folder at `path` (a link at `path` followed when asked).
std::optional<std::vector<ListedEntry>> list_dir(const std::filesystem::path& path, bool follow_link);

// `dir` + "/" + `name`, without doubling a trailing slash of `dir` ("/" + "a" is "/a").
void append_path_component(std::string& dir, std::string_view name);

}  // namespace pelmora::platform
