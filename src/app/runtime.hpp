#pragma once
// The asynchronous runtime: every async command runs as its own task on a
// thread of its own, so several scans (even two of the same kind) can run
// at once and none occupies the command thread.
#include <functional>
#include <string>

namespace pelmora::runtime {

// Starts `task` and returns at once.
void spawn(std::function<void()> task);

// Runs `body` on a blocking-pool thread and waits for it. An exception that
// escapes `body` comes back as its text; the caller turns it into the
// "Task join error:" answer.
struct BlockingOutcome {
    bool completed = false;
    std::string failure;
};
BlockingOutcome run_blocking(const std::function<void()>& body);

// Blocks until no task is running (CLI exit, tests).
void wait_idle();

}  // namespace pelmora::runtime
