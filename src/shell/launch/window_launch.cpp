#include "shell/launch/window_launch.hpp"

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/self_exec.hpp"

namespace pelmora::shell {

int exec_window_program(char* const argv[]) {
    // Found from this executable's own place, never through PATH: another
    // program of that name elsewhere is not ours.
    auto self = platform::own_executable();
    if (!self) return ENOENT;
    const std::filesystem::path dir = self->parent_path();
    const std::vector<std::filesystem::path> programs{
        dir / "pelmora-window", (dir / PELMORA_WINDOW_DIR_FROM_BINARY / "pelmora-window").lexically_normal()};
    return platform::exec_first_program(programs, argv);
}

}  // namespace pelmora::shell
