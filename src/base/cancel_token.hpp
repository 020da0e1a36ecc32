#pragma once
// Stopping a running scan from another thread. The scan's loops look at the
// token between steps small enough to end within a fraction of a second (a
// folder entry, a read chunk, a poll slice of a child process) and unwind
// normally, so every descriptor and thread is released on the way out.
#include <atomic>
#include <string_view>

namespace pelmora {

// The answer of a scan that was told to stop.
inline constexpr std::string_view kScanCancelledError = "Scan cancelled";

class CancelToken {
public:
    void cancel() { stopped_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return stopped_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> stopped_{false};
};

// A scan run without a token never stops early.
inline bool cancelled(const CancelToken* token) {
    return token != nullptr && token->cancelled();
}

}  // namespace pelmora
