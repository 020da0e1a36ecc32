/*
 * Finds the running executable through /proc/self/exe, replaces the process with the first
 * candidate program that can be started, and sets the process name the kernel reports.
 */
#include "platform/self_exec.hpp"

#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

namespace pelmora::platform {

std::optional<std::filesystem::path> own_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return path;
}

int exec_first_program(std::span<const std::filesystem::path> programs, char* const argv[]) {
    for (const auto& program : programs) {
        ::execv(program.c_str(), argv);
        // execv comes back only on failure; a missing file moves on to the next candidate.
        if (errno != ENOENT) return errno;
    }
    return ENOENT;
}

void name_process(const char* name) { ::prctl(PR_SET_NAME, name, 0, 0, 0); }

}  // namespace pelmora::platform
