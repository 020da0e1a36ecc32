#include "shell/launch/window_launch.hpp"

#include <span>

#include "platform/self_exec.hpp"

// Bounds of the window program's bytes, placed by window_image.S.
extern "C" const unsigned char pelmora_window_image_begin[];
extern "C" const unsigned char pelmora_window_image_end[];

namespace pelmora::shell {

int exec_window_program(char* const argv[]) {
    const std::span<const unsigned char> image(pelmora_window_image_begin, pelmora_window_image_end);
    return platform::exec_image(image, "pelmora", argv);
}

}  // namespace pelmora::shell
