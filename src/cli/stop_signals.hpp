#pragma once
// Ctrl+C (and SIGTERM) on the command line: the running scan is told to stop
// through cancel_scan, so it ends the way every other caller sees a scan end
// ("Scan cancelled"). With no stoppable scan running the process ends at
// once; a second signal always ends it.
#include <functional>
#include <optional>
#include <string>

namespace pelmora::cli {

// The exit status of a command line stopped by a signal (128 + SIGINT).
inline constexpr int kStoppedExit = 130;

// Blocks the signals in every thread and starts the thread that waits for
// them. `before_exit` runs before the process ends on a signal (it erases
// the progress line). Call first thing, before any other thread starts.
void catch_stop_signals(std::function<void()> before_exit);

// The scan a signal stops from now on; nothing: a signal ends the process.
void stop_on_signal(std::optional<std::string> scan_id);

// Whether a signal arrived.
bool stop_signalled();

}  // namespace pelmora::cli
