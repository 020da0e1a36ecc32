#include "duplicates/content_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pelmora::duplicates {

ContentFile::ContentFile(const char* path, LastLink link) {
    // Non-blocking, so a named pipe or device that replaced a file since the
    // walk opens without waiting for a writer or a carrier; regular files read
    // as usual.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (link == LastLink::Refuse ? O_NOFOLLOW : 0);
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

bool ContentFile::feed(Sha256& state, std::span<char> buffer, uint64_t count) {
    while (count > 0) {
        size_t want = count < buffer.size() ? static_cast<size_t>(count) : buffer.size();
        ssize_t n = ::read(fd_, buffer.data(), want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        state.update(buffer.data(), static_cast<size_t>(n));
        count -= static_cast<uint64_t>(n);
    }
    return true;
}

std::optional<FileFacts> ContentFile::facts() const {
    return platform::stat_fd(fd_, platform::StatDetail::WithBirth);
}

}  // namespace pelmora::duplicates
