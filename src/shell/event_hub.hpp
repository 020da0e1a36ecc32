#pragma once
// Fans events out to the browser-mode event streams: every open stream gets
// every event, each through its own bounded queue, so a stalled browser tab
// never holds up a scan that reports progress.
#include <chrono>
#include <deque>
#include <limits>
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
    EventStream();
    ~EventStream();
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // Waits up to `timeout` for the next block; nullopt on timeout or once the
    // stream is closed (check `closed()`). With a connection's socket as
    // `peer`, the peer hanging up closes the stream at once: a closed tab
    // must not hold its worker until the next heartbeat.
    std::optional<std::string> next(std::chrono::milliseconds timeout, int peer = -1);
    bool closed();

private:
    friend class EventHub;
    bool usable() const { return wake_[0] >= 0; }
    void push(const std::string& block);
    void close();
    // Both under the lock.
    void wake();
    void drain_wake();

    std::mutex mu_;
    std::deque<std::string> queue_;
    bool closed_ = false;
    // Readable while there is news (a block or the close); a socket can be
    // waited on together with it, which a condition variable cannot.
    int wake_[2] = {-1, -1};
    bool woken_ = false;
};

class EventHub {
public:
    // A stream keeps at most this many unsent events; the oldest go first,
    // since progress events only matter for their latest state.
    static constexpr size_t kMaxQueued = 1024;

    // A new stream; nullptr when `max_streams` are already open (or no
    // stream can be made). Once the hub is closed, the stream comes closed.
    std::shared_ptr<EventStream> subscribe(size_t max_streams = std::numeric_limits<size_t>::max());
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
