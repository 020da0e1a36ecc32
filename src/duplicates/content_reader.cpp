#include "duplicates/content_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pelmora::duplicates {

namespace {

// Reads until `into` is full: from `offset` when given (the file position
// stays), else from the file position.
bool fill(int fd, std::span<char> into, std::optional<uint64_t> offset) {
    while (!into.empty()) {
        ssize_t n = offset ? ::pread(fd, into.data(), into.size(), static_cast<off_t>(*offset))
                           : ::read(fd, into.data(), into.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        into = into.subspan(static_cast<size_t>(n));
        if (offset) *offset += static_cast<uint64_t>(n);
    }
    return true;
}

}  // namespace

ContentFile::ContentFile(const char* path, LastLink link) {
    // Non-blocking, so a named pipe or device that replaced a file since the
    // walk opens without waiting for a writer or a carrier; regular files read
    // as usual.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (link == LastLink::Refuse ? O_NOFOLLOW : 0);
    fd_ = ::open(path, flags | O_NOATIME);
    if (fd_ < 0 && errno == EPERM) fd_ = ::open(path, flags);
}

ContentFile::~ContentFile() {
    if (fd_ >= 0) ::close(fd_);
}

ContentFile::ContentFile(ContentFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ContentFile& ContentFile::operator=(ContentFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void ContentFile::advise_sequential(uint64_t offset) {
    ::posix_fadvise(fd_, static_cast<off_t>(offset), 0, POSIX_FADV_SEQUENTIAL);
}

bool ContentFile::seek(uint64_t offset) {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool ContentFile::read_exact(std::span<char> into) {
    return fill(fd_, into, std::nullopt);
}

bool ContentFile::read_at(uint64_t offset, std::span<char> into) {
    return fill(fd_, into, offset);
}

std::optional<FileFacts> ContentFile::facts() const {
    return platform::stat_fd(fd_, platform::StatDetail::WithBirth);
}

}  // namespace pelmora::duplicates
