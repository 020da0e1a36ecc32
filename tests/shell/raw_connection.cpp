#include "raw_connection.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pelmora::test {

using Clock = std::chrono::steady_clock;

RawConnection::RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) close();
}

RawConnection::~RawConnection() {
    close();
}

void RawConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty() && fd_ >= 0) {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return bytes.empty();
}

bool RawConnection::read_some(std::chrono::milliseconds timeout) {
    if (ended_ || fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    received_.append(buf, static_cast<size_t>(n));
    return true;
}

bool RawConnection::read_until(std::string_view needle, std::chrono::seconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (received_.find(needle, taken_) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !read_some(left)) return false;
    }
    return true;
}

std::optional<RawAnswer> RawConnection::read_answer(std::chrono::seconds timeout) {
    auto deadline = Clock::now() + timeout;
    if (!read_until("\r\n\r\n", timeout)) return std::nullopt;
    size_t head_end = received_.find("\r\n\r\n", taken_) + 4;
    RawAnswer answer;
    answer.head = received_.substr(taken_, head_end - taken_);
    answer.status = std::atoi(answer.head.c_str() + answer.head.find(' ') + 1);
    size_t length = 0;
    for (const char* name : {"Content-Length: ", "content-length: "}) {
        size_t at = answer.head.find(name);
        if (at != std::string::npos) length = std::strtoull(answer.head.c_str() + at + 16, nullptr, 10);
    }
    while (received_.size() < head_end + length) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !read_some(left)) return std::nullopt;
    }
    answer.body = received_.substr(head_end, length);
    taken_ = head_end + length;
    return answer;
}

bool RawConnection::wait_closed(std::chrono::seconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!ended_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        read_some(left);
    }
    return true;
}

bool RawConnection::readable_now() const {
    if (fd_ < 0) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

}  // namespace pelmora::test
