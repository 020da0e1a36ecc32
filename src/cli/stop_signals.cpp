/*
 * Turns stop signals into a cancel_scan request for the scan named by stop_on_signal. A detached
 * thread waits for the signals, which catch_stop_signals blocks. The scan id is shared under a
 * mutex. With no scan set, or when cancelling does not succeed, the process exits at once with
 * kStoppedExit. A second signal always exits.
 */
#include "cli/stop_signals.hpp"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/registry.hpp"
#include "logging/sink.hpp"
#include "platform/stop_signals.hpp"

namespace pelmora::cli {
namespace {

std::mutex g_mu;
std::optional<std::string> g_scan;  // guarded by g_mu
// Set in catch_stop_signals before the thread starts, and never changed after that.
std::function<void()> g_before_exit;
std::atomic<bool> g_signalled{false};

// std::_Exit skips atexit handlers and stdio flushing, so buffered output is lost.
[[noreturn]] void end_now() {
    if (g_before_exit) g_before_exit();
    logging::flush_logging();
    // Whatever was not printed yet stays unprinted: a stopped command says nothing on stdout.
    std::_Exit(kStoppedExit);
}

// True when a scan listed under `scan_id` was told to stop.
bool cancel_through_registry(const std::string& scan_id) {
    bool cancelled = false;
    handle_command(
        "cancel_scan", Json{{"scanId", scan_id}}, CallContext{},
        [&cancelled](const Reply& r) { cancelled = r.has_value() && r->is_boolean() && r->get<bool>(); },
        [](std::function<void()> job) { job(); });
    return cancelled;
}

void wait_for_signals() {
    for (;;) {
        platform::wait_stop_signal();
        // The exchange marks the first signal and reports an earlier one, so the second signal
        // exits at once.
        if (g_signalled.exchange(true)) end_now();
        std::optional<std::string> scan;
        {
            std::lock_guard lock(g_mu);
            scan = g_scan;
        }
        // When the scan was told to stop, the loop goes back to wait for another signal.
        if (!scan || !cancel_through_registry(*scan)) end_now();
    }
}

}  // namespace

void catch_stop_signals(std::function<void()> before_exit) {
    g_before_exit = std::move(before_exit);
    platform::block_stop_signals();
    std::thread(wait_for_signals).detach();
}

void stop_on_signal(std::optional<std::string> scan_id) {
    std::lock_guard lock(g_mu);
    g_scan = std::move(scan_id);
}

bool stop_signalled() {
    return g_signalled.load();
}

}  // namespace pelmora::cli
