#include "shell/event_hub.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pelmora::shell {

std::string sse_block(const std::string& name, const Json& payload) {
    // Compact JSON has no line breaks, so the payload is always one data line;
    // a line break in a name would end the field early, so it is dropped.
    std::string clean_name;
    for (char c : name)
        if (c != '\n' && c != '\r') clean_name += c;
    return "event: " + clean_name +
           "\ndata: " + payload.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n";
}

EventStream::EventStream() {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

EventStream::~EventStream() {
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void EventStream::wake() {
    if (woken_) return;
    woken_ = true;
    (void)!::write(wake_[1], "", 1);
}

void EventStream::drain_wake() {
    if (!woken_) return;
    char scratch[16];
    while (::read(wake_[0], scratch, sizeof scratch) > 0) {
    }
    woken_ = false;
}

std::optional<std::string> EventStream::next(std::chrono::milliseconds timeout, int peer) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard lock(mu_);
            if (closed_) return std::nullopt;
            if (!queue_.empty()) {
                std::string block = std::move(queue_.front());
                queue_.pop_front();
                if (queue_.empty()) drain_wake();
                return block;
            }
            drain_wake();
        }
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        // A browser sends nothing on an event stream after its request, so
        // the socket turning readable means the tab went away.
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {peer, POLLIN, 0}};
        int n = ::poll(fds, peer >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (n < 0 && errno != EINTR) {
            close();
            return std::nullopt;
        }
        if (peer >= 0 && fds[1].revents != 0) {
            close();
            return std::nullopt;
        }
    }
}

bool EventStream::closed() {
    std::lock_guard lock(mu_);
    return closed_;
}

void EventStream::push(const std::string& block) {
    std::lock_guard lock(mu_);
    if (closed_) return;
    if (queue_.size() >= EventHub::kMaxQueued) queue_.pop_front();
    queue_.push_back(block);
    wake();
}

void EventStream::close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    wake();
}

std::shared_ptr<EventStream> EventHub::subscribe(size_t max_streams) {
    auto stream = std::make_shared<EventStream>();
    if (!stream->usable()) return nullptr;
    std::lock_guard lock(mu_);
    if (closed_) {
        stream->close();
        return stream;
    }
    if (streams_.size() >= max_streams) return nullptr;
    streams_.push_back(stream);
    return stream;
}

void EventHub::unsubscribe(const std::shared_ptr<EventStream>& stream) {
    std::lock_guard lock(mu_);
    std::erase(streams_, stream);
}

void EventHub::publish(const std::string& name, const Json& payload) {
    std::string block = sse_block(name, payload);
    std::lock_guard lock(mu_);
    for (auto& s : streams_) s->push(block);
}

void EventHub::close_all() {
    std::lock_guard lock(mu_);
    closed_ = true;
    for (auto& s : streams_) s->close();
    streams_.clear();
}

size_t EventHub::subscriber_count() {
    std::lock_guard lock(mu_);
    return streams_.size();
}

}  // namespace pelmora::shell
