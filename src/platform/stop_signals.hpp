#pragma once
// Ctrl+C and `kill` as messages to one thread instead of asynchronous
// interruptions: the signals are blocked in every thread and one waiter
// receives them.
namespace pelmora::platform {

// Blocks SIGINT and SIGTERM in the calling thread and in every thread it
// starts afterwards; call first thing in main.
void block_stop_signals();

// Waits until SIGINT or SIGTERM arrives (they must be blocked) and answers
// its number.
int wait_stop_signal();

}  // namespace pelmora::platform
