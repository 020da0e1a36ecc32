#include "duplicates/content_reader.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace pelmora::duplicates {

ContentFile::ContentFile(const char* path) {
    // Non-blocking, so a file replaced by a named pipe since the walk fails
    // to read instead of waiting for a writer; regular files read as usual.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    fd_ = ::open(path, kFlags | O_NOATIME);
    if (fd_ < 0 && errno == EPERM) fd_ = ::open(path, kFlags);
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

std::optional<size_t> ContentFile::read_some(std::span<char> buffer) {
    size_t filled = 0;
    while (filled < buffer.size()) {
        ssize_t n = ::read(fd_, buffer.data() + filled, buffer.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    return filled;
}

bool ContentFile::feed_to_end(Sha256& state, std::span<char> buffer) {
    for (;;) {
        ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        state.update(buffer.data(), static_cast<size_t>(n));
    }
}

std::optional<FileFacts> ContentFile::facts() const { return platform::stat_fd(fd_, platform::StatDetail::WithBirth); }

}  // namespace pelmora::duplicates
