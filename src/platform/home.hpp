#pragma once
#include <filesystem>
#include <optional>

namespace pelmora::platform {

// The home folder: HOME when set and not empty, otherwise the home directory
// of the current user's account entry; nullopt when neither exists.
std::optional<std::filesystem::path> home_dir();

}  // namespace pelmora::platform
