#pragma once
// The explorer's scan targets: the home folder, the start-up disk as a whole
// ("full-dedup") and the other mounted volumes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/reply.hpp"
#include "disk_explorer/records.hpp"
#include "platform/mounts.hpp"

namespace pelmora::disk_explorer {

inline constexpr const char* kWholeDiskTarget = "full-dedup";

// Where the listing looks; the command uses the live system, tests a fixture.
struct VolumeSources {
    std::optional<std::filesystem::path> home;
    std::vector<platform::MountEntry> mounts;
    // A folder of volume entries where the system keeps one ("/Volumes").
    std::filesystem::path volumes_dir = "/Volumes";
};

VolumeSources live_volume_sources();

// The start-up disk's name: the root file system's label, else "File
// System"; an entry of the volumes folder that links to "/" names it instead.
std::string startup_disk_name(const VolumeSources& sources);

std::vector<DiskVolume> list_volumes(const VolumeSources& sources);

Reply list_volumes_command();

}  // namespace pelmora::disk_explorer
