#pragma once
// The system's own icon for a file, where the platform can render one.
#include <filesystem>
#include <optional>
#include <string>

namespace pelmora::platform {

// The icon as Base64 text of a 32 x 32 PNG image, or nullopt when the system
// has no icon to give. Linux desktops offer no icon service that works without
// a display, so this build answers nullopt and callers use their own emoji.
std::optional<std::string> system_file_icon(const std::filesystem::path& path);

}  // namespace pelmora::platform
