#include "disk_explorer/volumes.hpp"

#include <algorithm>

#include "logging/log.hpp"
#include "platform/dir_entries.hpp"
#include "platform/home.hpp"
#include "platform/text.hpp"

namespace pelmora::disk_explorer {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLogTarget = "pelmora_lib::disk_explorer";

// True when `target` names the root folder, compared component by component
// ("/", "//" and "/." all do).
bool is_root_path(const fs::path& target) {
    if (!target.has_root_directory() || target.has_root_name()) return false;
    for (const auto& part : target.relative_path())
        if (!part.empty() && part != ".") return false;
    return true;
}

bool is_directory(const fs::path& path) {
    auto st = platform::stat_path(path, true);
    return st && st->type == platform::EntryType::Directory;
}

// The volumes folder's entries in listing order; empty when it cannot be listed.
std::vector<fs::directory_entry> volume_entries(const fs::path& dir) {
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
    return out;
}

}  // namespace

VolumeSources live_volume_sources() {
    VolumeSources sources;
    sources.home = platform::home_dir();
    sources.mounts = platform::read_mount_table();
    return sources;
}

std::string startup_disk_name(const VolumeSources& sources) {
    std::string name = "File System";
    for (const auto& mount : sources.mounts)
        if (mount.mount_point == "/") {
            // The last mount of "/" is the one in use.
            auto label = platform::fs_label(mount.source);
            name = label ? platform::lossy_utf8(*label) : "File System";
        }
    for (const auto& entry : volume_entries(sources.volumes_dir)) {
        std::error_code ec;
        if (entry.symlink_status(ec).type() != fs::file_type::symlink || ec) continue;
        auto target = fs::read_symlink(entry.path(), ec);
        if (!ec && is_root_path(target)) name = platform::lossy_utf8(entry.path().filename());
    }
    return name;
}

std::vector<DiskVolume> list_volumes(const VolumeSources& sources) {
    std::vector<DiskVolume> out;
    if (sources.home && platform::stat_path(*sources.home, true))
        out.push_back({"Home Directory", platform::lossy_utf8(*sources.home), 0, 0, true});
    out.push_back({startup_disk_name(sources), kWholeDiskTarget, 0, 0, false});

    auto listed = [&](const std::string& path) {
        return std::any_of(out.begin(), out.end(), [&](const DiskVolume& v) { return v.path == path; });
    };
    for (const auto& volume : platform::list_local_volumes(sources.mounts)) {
        // Files bind-mounted over files (as containers do) are not volumes.
        if (volume.mount_point == "/" || !is_directory(volume.mount_point)) continue;
        std::string path = platform::lossy_utf8(volume.mount_point);
        if (listed(path)) continue;
        out.push_back({platform::lossy_utf8(volume.name), std::move(path), 0, 0, false});
    }
    for (const auto& entry : volume_entries(sources.volumes_dir)) {
        std::error_code ec;
        if (entry.symlink_status(ec).type() != fs::file_type::directory || ec) continue;
        std::string path = platform::lossy_utf8(entry.path());
        if (listed(path)) continue;
        out.push_back({platform::lossy_utf8(entry.path().filename()), std::move(path), 0, 0, false});
    }
    return out;
}

Reply list_volumes_command() {
    auto volumes = list_volumes(live_volume_sources());
    LOG_DEBUG(kLogTarget, "Listed explorer volumes", {"count", volumes.size()});
    return Json(volumes);
}

}  // namespace pelmora::disk_explorer
