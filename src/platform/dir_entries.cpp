#include "platform/dir_entries.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelmora::platform {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

EntryType entry_type_of_mode(uint32_t mode) {
    switch (mode & S_IFMT) {
        case S_IFREG:
            return EntryType::Regular;
        case S_IFDIR:
            return EntryType::Directory;
        case S_IFLNK:
            return EntryType::Symlink;
        case 0:
            return EntryType::Unknown;
        default:
            return EntryType::Other;
    }
}

UniqueFd open_dir_at(int dirfd, const char* name, bool follow_link) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!follow_link) flags |= O_NOFOLLOW;
    int fd;
    do {
        fd = ::openat(dirfd, name, flags);
    } while (fd < 0 && errno == EINTR);
    return UniqueFd(fd);
}

UniqueFd open_dir(const std::filesystem::path& path, bool follow_link) {
    return open_dir_at(AT_FDCWD, path.c_str(), follow_link);
}

namespace {

unsigned statx_mask(StatDetail detail) {
    switch (detail) {
        case StatDetail::None:
            return STATX_TYPE;
        case StatDetail::Basic:
            return STATX_BASIC_STATS;
        case StatDetail::WithBirth:
            return STATX_BASIC_STATS | STATX_BTIME;
    }
    return STATX_BASIC_STATS;
}

FileStat from_statx(const struct statx& sx) {
    FileStat st;
    st.mode = sx.stx_mode;
    st.type = entry_type_of_mode(sx.stx_mode);
    st.size = sx.stx_size;
    st.blocks = sx.stx_blocks;
    st.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.ino = sx.stx_ino;
    st.nlink = sx.stx_nlink;
    if (sx.stx_mask & STATX_ATIME) st.atime = sx.stx_atime.tv_sec;
    if (sx.stx_mask & STATX_MTIME) st.mtime = sx.stx_mtime.tv_sec;
    if (sx.stx_mask & STATX_BTIME) st.btime = sx.stx_btime.tv_sec;
    constexpr int64_t kNs = 1'000'000'000;
    if (sx.stx_mask & STATX_MTIME) st.mtime_ns = sx.stx_mtime.tv_sec * kNs + sx.stx_mtime.tv_nsec;
    if (sx.stx_mask & STATX_CTIME) st.ctime_ns = sx.stx_ctime.tv_sec * kNs + sx.stx_ctime.tv_nsec;
    return st;
}

}  // namespace

std::optional<FileStat> stat_at(int dirfd, const char* name, bool follow_link, StatDetail detail) {
    struct statx sx;
    int flags = AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT;
    if (!follow_link) flags |= AT_SYMLINK_NOFOLLOW;
    if (name[0] == '\0') flags |= AT_EMPTY_PATH;
    if (::statx(dirfd, name, flags, statx_mask(detail), &sx) != 0) return std::nullopt;
    return from_statx(sx);
}

std::optional<FileStat> stat_fd(int fd, StatDetail detail) {
    return stat_at(fd, "", false, detail);
}

std::optional<FileStat> stat_path(const std::filesystem::path& path, bool follow_link, StatDetail detail) {
    // A NUL byte would hand the system a shorter path than the one asked
    // for; no file has such a name.
    if (path.empty() || path.native().find('\0') != std::string::npos) return std::nullopt;
    return stat_at(AT_FDCWD, path.c_str(), follow_link, detail);
}

namespace {

struct LinuxDirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

EntryType entry_type_of_dtype(unsigned char t) {
    switch (t) {
        case DT_REG:
            return EntryType::Regular;
        case DT_DIR:
            return EntryType::Directory;
        case DT_LNK:
            return EntryType::Symlink;
        case DT_UNKNOWN:
            return EntryType::Unknown;
        default:
            return EntryType::Other;
    }
}

}  // namespace

DirReader::DirReader(int dirfd, size_t buffer_size)
    : fd_(dirfd), owned_(new char[buffer_size]), buf_(owned_.get()), cap_(buffer_size) {}

DirReader::DirReader(int dirfd, char* buffer, size_t buffer_size)
    : fd_(dirfd), buf_(buffer), cap_(buffer_size) {}

std::optional<RawEntry> DirReader::next() {
    for (;;) {
        if (pos_ >= len_) {
            if (done_) return std::nullopt;
            long n;
            do {
                n = ::syscall(SYS_getdents64, fd_, buf_, cap_);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) {
                if (n < 0) error_ = errno;
                done_ = true;
                return std::nullopt;
            }
            len_ = static_cast<size_t>(n);
            pos_ = 0;
        }
        auto* d = reinterpret_cast<LinuxDirent64*>(buf_ + pos_);
        pos_ += d->d_reclen;
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        return RawEntry{std::string_view(name), entry_type_of_dtype(d->d_type), d->d_ino};
    }
}

std::optional<std::vector<ListedEntry>> list_dir(int dirfd) {
    if (dirfd < 0) return std::nullopt;
    DirReader reader(dirfd);
    std::vector<ListedEntry> out;
    while (auto e = reader.next()) out.push_back({std::string(e->name), e->type});
    if (reader.error() != 0) return std::nullopt;
    return out;
}

std::optional<std::vector<ListedEntry>> list_dir(const std::filesystem::path& path, bool follow_link) {
    UniqueFd fd = open_dir(path, follow_link);
    if (!fd) return std::nullopt;
    return list_dir(fd.get());
}

void append_path_component(std::string& dir, std::string_view name) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    dir += name;
}

}  // namespace pelmora::platform
