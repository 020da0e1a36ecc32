#pragma once

#include <cstddef>

#include "base/reply.hpp"

namespace pelmora::permissions {

// Protected folders below the home folder, in probe order. The check tries
// only the first that exists; the request opens the first three.
inline constexpr const char* kProbeFolders[] = {"Library/Mail", "Library/Safari", "Library/Cookies",
                                                "Library/HomeKit"};
inline constexpr size_t kRequestFolderCount = 3;
// Tried only when none of the folders above exists.
inline constexpr const char* kFallbackProbeFolder = "Library/Application Support/com.apple.TCC";

Reply check_full_disk_access_command();
// The folder that made the access check answer false (the one the user has to
// open up), or null when the check passes or has nothing to probe.
Reply get_unreadable_folder_command();
Reply request_full_disk_access_command();
Reply open_full_disk_access_preferences_command();

}  // namespace pelmora::permissions
