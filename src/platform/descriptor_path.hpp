#pragma once
// A path that names an open descriptor's file however deep it lies: path-based
// tools can then start from a folder whose own path is too long to look up.
#include <filesystem>
#include <string>

namespace pelmora::platform {

inline std::filesystem::path descriptor_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace pelmora::platform
