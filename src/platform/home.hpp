#pragma once
#include <filesystem>
#include <optional>
#include <vector>

namespace pelmora::platform {

// The home folder: HOME when set and not empty, otherwise the home directory
// of the current user's account entry; nullopt when neither exists.
std::optional<std::filesystem::path> home_dir();

// The home directory of the current user's account entry, whatever HOME says.
std::optional<std::filesystem::path> account_home_dir();

// The home directory of every entry of the account database (local files and
// whatever else the system's name service lists), as written there, in the
// database's order.
std::vector<std::filesystem::path> account_database_homes();

}  // namespace pelmora::platform
