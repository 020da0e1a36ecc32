#pragma once
// What one browser-mode server lets its peers hold. Anything on the machine
// can connect, so no peer may hold the server by being slow or by opening
// many connections.
#include <chrono>
#include <cstddef>

namespace pelmora::shell {

struct ServerLimits {
    // From the first byte of a request to the end of its head.
    std::chrono::milliseconds head_time{5000};
    // How long an open connection waits for (the first byte of) its next request.
    std::chrono::milliseconds idle_time{5000};
    // Largest request body; the paths of a 200,000-file cleanup still fit.
    size_t max_body = 64 * 1024 * 1024;
    // Every open connection holds a worker; past this many, new connections
    // wait for one to close.
    size_t max_workers = 256;
    // Open event streams (one per tab); more are answered 503.
    size_t max_event_streams = 64;
    // How often an idle event stream sends a comment, so proxies keep it open.
    std::chrono::milliseconds heartbeat{15000};
};

}  // namespace pelmora::shell
