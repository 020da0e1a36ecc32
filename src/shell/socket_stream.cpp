#include "shell/socket_stream.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "shell/request_head.hpp"

namespace pelmora::shell {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Reads of at least this size go to the caller directly; smaller ones (the
// library reads heads a byte at a time) are served from one larger read.
constexpr size_t kChunk = 16 * 1024;

ssize_t receive(int sock, char* into, size_t size) {
    for (;;) {
        ssize_t n = ::recv(sock, into, size, 0);
        if (n >= 0 || errno != EINTR) return n;
    }
}

void ip_and_port(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(addr);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(addr);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

}  // namespace

SocketStream::SocketStream(int sock, int stop_fd, StreamTimeouts timeouts)
    : sock_(sock), stop_fd_(stop_fd), timeouts_(timeouts) {}

SocketStream::Ready SocketStream::wait(short events, milliseconds timeout) const {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        pollfd fds[2] = {{sock_, events, 0}, {stop_fd_, POLLIN, 0}};
        auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        int n = ::poll(fds, stop_fd_ >= 0 ? 2 : 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Ready::Stopping;
        if (fds[1].revents != 0 && stop_fd_ >= 0) return Ready::Stopping;
        if (fds[0].revents != 0) return Ready::Yes;
        if (Clock::now() >= deadline) return Ready::TimedOut;
    }
}

ssize_t SocketStream::fill(size_t most) {
    size_t old = buffer_.size();
    buffer_.resize(old + most);
    ssize_t n = receive(sock_, buffer_.data() + old, most);
    buffer_.resize(old + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    return n;
}

bool SocketStream::is_readable() const {
    return consumed_ < buffer_.size() || wait(POLLIN, timeouts_.read) == Ready::Yes;
}

bool SocketStream::is_writable() const {
    return wait(POLLOUT, timeouts_.write) == Ready::Yes;
}

ssize_t SocketStream::read(char* ptr, size_t size) {
    if (consumed_ == buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
        if (wait(POLLIN, timeouts_.read) != Ready::Yes) return -1;
        if (size >= kChunk) return receive(sock_, ptr, size);
        if (ssize_t n = fill(kChunk); n <= 0) return n;
    }
    size_t n = std::min(size, buffer_.size() - consumed_);
    std::memcpy(ptr, buffer_.data() + consumed_, n);
    consumed_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
    // There is nearly always room to send: waiting only when there is none
    // saves a system call per write.
    for (;;) {
        ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (wait(POLLOUT, timeouts_.write) != Ready::Yes) return -1;
    }
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ip_and_port(addr, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ip_and_port(addr, ip, port);
}

HeadWait SocketStream::wait_for_head(milliseconds idle, milliseconds head_time, size_t max_head,
                                     std::string_view& head) {
    buffer_.erase(0, consumed_);
    consumed_ = 0;
    auto start = Clock::now();
    // A pipelined request may already be buffered: its head has begun.
    std::optional<Clock::time_point> began;
    if (!buffer_.empty()) began = start;
    size_t searched = 0;
    for (;;) {
        size_t end = request_head_end(buffer_, searched);
        if (end != std::string_view::npos) {
            head = std::string_view(buffer_).substr(0, end);
            return HeadWait::Ready;
        }
        if (buffer_.size() > max_head) return HeadWait::TooLarge;
        // The blank line may straddle what arrived before and what comes next.
        searched = buffer_.size() >= 2 ? buffer_.size() - 2 : 0;
        auto deadline = began ? *began + head_time : start + idle;
        auto now = Clock::now();
        if (now >= deadline) return began ? HeadWait::Late : HeadWait::Idle;
        Ready ready = wait(POLLIN, std::chrono::ceil<milliseconds>(deadline - now));
        if (ready == Ready::Stopping) return HeadWait::Stopping;
        if (ready == Ready::TimedOut) continue;
        if (fill(std::min(kChunk, max_head + 1 - buffer_.size())) <= 0) return HeadWait::Closed;
        if (!began) began = Clock::now();
    }
}

void SocketStream::add_header_line(size_t head_size, std::string_view line) {
    buffer_.insert(head_blank_line(std::string_view(buffer_).substr(0, head_size)), line);
}

bool SocketStream::send_all(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(text.data(), text.size());
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SocketStream::finish_early(milliseconds linger) {
    ::shutdown(sock_, SHUT_WR);
    auto deadline = Clock::now() + linger;
    char scratch[kChunk];
    for (;;) {
        auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || wait(POLLIN, left) != Ready::Yes) return;
        if (receive(sock_, scratch, sizeof scratch) <= 0) return;
    }
}

}  // namespace pelmora::shell
