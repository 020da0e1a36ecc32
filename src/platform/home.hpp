#pragma once
#include <filesystem>
#include <optional>

namespace pelmora::platform {

// The home folder: HOME when set and not empty, otherwise the home directory
// of the current user's account entry; nullopt when neither exists.
std::optional<std::filesystem::path> home_dir();

// The home directory of the current user's account entry, whatever HOME says.
std::optional<std::filesystem::path> account_home_dir();

}  // namespace pelmora::platform
