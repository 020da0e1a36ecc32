#include "shell/event_hub.hpp"

#include <algorithm>

namespace pelmora::shell {

std::string sse_block(const std::string& name, const Json& payload) {
    // Compact JSON has no line breaks, so the payload is always one data line;
    // a line break in a name would end the field early, so it is dropped.
    std::string clean_name;
    for (char c : name)
        if (c != '\n' && c != '\r') clean_name += c;
    return "event: " + clean_name + "\ndata: " +
           payload.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n";
}

std::optional<std::string> EventStream::next(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, timeout, [&] { return closed_ || !queue_.empty(); });
    if (closed_ || queue_.empty()) return std::nullopt;
    std::string block = std::move(queue_.front());
    queue_.pop_front();
    return block;
}

bool EventStream::closed() {
    std::lock_guard lock(mu_);
    return closed_;
}

void EventStream::push(const std::string& block) {
    {
        std::lock_guard lock(mu_);
        if (closed_) return;
        if (queue_.size() >= EventHub::kMaxQueued) queue_.pop_front();
        queue_.push_back(block);
    }
    cv_.notify_one();
}

void EventStream::close() {
    {
        std::lock_guard lock(mu_);
        closed_ = true;
    }
    cv_.notify_all();
}

std::shared_ptr<EventStream> EventHub::subscribe() {
    auto stream = std::make_shared<EventStream>();
    std::lock_guard lock(mu_);
    if (closed_) stream->close();
    else streams_.push_back(stream);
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
