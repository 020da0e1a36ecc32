#pragma once
#include <optional>

namespace pelmora::shell {

// Opens the desktop window and runs its event loop; answers the exit code,
// or nullopt when no display can be opened.
std::optional<int> run_window();

// Browser mode: serves the interface on 127.0.0.1 (port 0 = any free port).
int run_server(int port);

}  // namespace pelmora::shell
