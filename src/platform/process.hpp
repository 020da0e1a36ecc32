#pragma once
// Starting external tools directly (never through a shell): arguments are
// passed as they are, so nothing in them can change what runs.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/cancel_token.hpp"
#include "base/reply.hpp"

namespace pelmora::platform {

// Far more than any answer read from a tool, yet small enough that a tool
// flooding its output costs little memory.
inline constexpr size_t kDefaultOutputLimit = 4 * 1024 * 1024;

struct ProcessOutput {
    bool exited = false;     // ended normally (not by a signal, not timed out)
    int exit_code = -1;      // valid when exited
    bool timed_out = false;  // killed because it did not end in time
    bool cancelled = false;  // killed because its caller was told to stop
    std::string out;
    std::string err;
    bool out_truncated = false;  // the tool wrote more to standard output than was kept
    bool err_truncated = false;  // likewise for standard error

    bool success() const { return exited && exit_code == 0; }
};

// Runs argv (argv[0] looked up on PATH), collects its output and waits at most
// `timeout`; a process still running then is killed. Keeps the first
// `output_limit` bytes of each stream and reads and drops the rest, so the
// tool never stalls on a full pipe. Fails with the system's error text when
// the program cannot be started. Once `cancel` is cancelled the process is
// killed within a poll slice (50 ms).
Result<ProcessOutput> run_process(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                                  size_t output_limit = kDefaultOutputLimit,
                                  const CancelToken* cancel = nullptr);

// Starts argv without waiting for it; the child is reaped in the background.
// Fails with the system's error text when the program cannot be started.
Result<void> spawn_detached(const std::vector<std::string>& argv);

}  // namespace pelmora::platform
