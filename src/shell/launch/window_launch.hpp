#pragma once
// The desktop window runs as a program of its own, installed apart from
// `pelmora` (in the Debian package "pelmora", while "pelmora-cli" holds the
// command line and browser mode): GTK and WebKitGTK, with their 170-odd
// libraries, then load only when a window is wanted, and a machine without a
// desktop needs none of them.

namespace pelmora::shell {

// Replaces this process with the window program, same arguments: the one
// beside this executable (a build folder), else the installed one. Answers
// the errno value when that cannot be done, ENOENT when no window program is
// there (it never returns otherwise).
int exec_window_program(char* const argv[]);

}  // namespace pelmora::shell
