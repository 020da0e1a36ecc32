#pragma once
// Running a program that the executable carries inside itself.
#include <span>

namespace pelmora::platform {

// Replaces the running process with the ELF executable held in `image`,
// passing `argv` and the current environment. Never returns when it works;
// otherwise answers the errno value of the step that failed.
int exec_image(std::span<const unsigned char> image, const char* name, char* const argv[]);

// Names the running process (as `ps` and task managers show it); a program
// started from memory would otherwise be named after its descriptor.
void name_process(const char* name);

}  // namespace pelmora::platform
