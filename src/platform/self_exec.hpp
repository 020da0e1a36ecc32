#pragma once
// Starting a program of our own in place of the running process.
#include <filesystem>
#include <optional>
#include <span>

namespace pelmora::platform {

// The path of the running executable, its links resolved.
std::optional<std::filesystem::path> own_executable();

// Replaces the running process with the first of `programs` that exists,
// passing `argv` and the current environment. Never returns when it works;
// otherwise answers the errno value: ENOENT when none of them exists, else
// the error of the first one that exists but could not be started.
int exec_first_program(std::span<const std::filesystem::path> programs, char* const argv[]);

// Names the running process (as `ps` and task managers show it).
void name_process(const char* name);

}  // namespace pelmora::platform
