#pragma once
// Fans events out to the browser-mode event streams: every open stream gets
// every event, each through its own bounded queue, so a stalled browser tab
// never holds up a scan that reports progress.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::shell {

// One event as a server-sent-event block: "event: <name>\ndata: <json>\n\n".
std::string sse_block(const std::string& name, const Json& payload);

class EventStream {
public:
    // Waits up to `timeout` for the next block; nullopt on timeout or once the
    // stream is closed (check `closed()`).
    std::optional<std::string> next(std::chrono::milliseconds timeout);
    bool closed();

private:
    friend class EventHub;
    void push(const std::string& block);
    void close();

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::string> queue_;
    bool closed_ = false;
};

class EventHub {
public:
    // A stream keeps at most this many unsent events; the oldest go first,
    // since progress events only matter for their latest state.
    static constexpr size_t kMaxQueued = 1024;

    std::shared_ptr<EventStream> subscribe();
    void unsubscribe(const std::shared_ptr<EventStream>& stream);
    void publish(const std::string& name, const Json& payload);
    // Ends every stream (server shutting down).
    void close_all();
    size_t subscriber_count();

private:
    std::mutex mu_;
    std::vector<std::shared_ptr<EventStream>> streams_;
    bool closed_ = false;
};

}  // namespace pelmora::shell
