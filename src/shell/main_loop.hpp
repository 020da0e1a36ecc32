#pragma once
// Handing work to the GTK main loop, the only thread that may touch GTK and
// WebKit. Callable from any thread.
#include <functional>

namespace pelmora::shell {

// Runs `job` on the main loop soon, after pending input and redraws, so a
// stream of progress events never makes the window unresponsive.
void post_to_main(std::function<void()> job);

}  // namespace pelmora::shell
