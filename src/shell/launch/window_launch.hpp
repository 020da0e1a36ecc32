#pragma once
// The desktop window runs as a program of its own that this executable
// carries: GTK and WebKitGTK, with their 170-odd libraries, then load only
// when a window is wanted, and `pelmora call` and browser mode start in
// milliseconds with a few MiB.

namespace pelmora::shell {

// Replaces this process with the window program, same arguments. Answers the
// errno value when that cannot be done (it never returns otherwise).
int exec_window_program(char* const argv[]);

}  // namespace pelmora::shell
