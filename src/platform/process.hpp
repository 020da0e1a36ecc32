#pragma once
// Starting external tools directly (never through a shell): arguments are
// passed as they are, so nothing in them can change what runs.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::platform {

struct ProcessOutput {
    bool exited = false;    // ended normally (not by a signal, not timed out)
    int exit_code = -1;     // valid when exited
    bool timed_out = false; // killed because it did not end in time
    std::string out;
    std::string err;

    bool success() const { return exited && exit_code == 0; }
};

// Runs argv (argv[0] looked up on PATH), collects its output and waits at most
// `timeout`; a process still running then is killed. Fails with the system's
// error text when the program cannot be started.
Result<ProcessOutput> run_process(const std::vector<std::string>& argv,
                                  std::chrono::milliseconds timeout);

// Starts argv without waiting for it; the child is reaped in the background.
// Fails with the system's error text when the program cannot be started.
Result<void> spawn_detached(const std::vector<std::string>& argv);

}  // namespace pelmora::platform
