#include "platform/freedesktop_trash.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/mounts.hpp"
#include "platform/xdg_dirs.hpp"

namespace pelmora::platform {
namespace fs = std::filesystem;

namespace {

struct Owned {
    uint32_t mode = 0;
    uint32_t uid = 0;
};

std::optional<Owned> lstat_of(const fs::path& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return Owned{.mode = st.st_mode, .uid = st.st_uid};
}

bool is_real_folder_of(const fs::path& path, uint32_t uid) {
    auto st = lstat_of(path);
    return st && S_ISDIR(st->mode) && st->uid == uid;
}

bool is_shared_trash_top(const fs::path& path) {
    auto st = lstat_of(path);
    return st && S_ISDIR(st->mode) && (st->mode & S_ISVTX) != 0;
}

// The top folder text with the Trash name appended, "/" not doubled.
fs::path at_top(const std::string& top, const std::string& name) {
    return fs::path(top.ends_with('/') ? top + name : top + "/" + name);
}

}  // namespace

uint32_t current_user_id() {
    return static_cast<uint32_t>(::getuid());
}

std::optional<uint32_t> owner_of(const fs::path& path) {
    auto st = lstat_of(path);
    if (!st) return std::nullopt;
    return st->uid;
}

std::optional<fs::path> home_trash_dir() {
    auto data = xdg_base_dir(XdgBase::Data);
    if (!data) return std::nullopt;
    return *data / "Trash";
}

std::vector<fs::path> volume_trash_dirs(const std::vector<std::string>& mount_points, uint32_t uid) {
    std::vector<fs::path> dirs;
    const std::string id = std::to_string(uid);
    for (const auto& top : mount_points) {
        auto shared = at_top(top, ".Trash");
        if (is_shared_trash_top(shared) && is_real_folder_of(shared / id, uid)) dirs.push_back(shared / id);
        auto own = at_top(top, ".Trash-" + id);
        if (is_real_folder_of(own, uid)) dirs.push_back(own);
    }
    return dirs;
}

std::vector<std::string> local_volume_mount_points() {
    std::vector<std::string> points;
    for (const auto& volume : list_local_volumes()) points.push_back(volume.mount_point);
    return points;
}

bool is_user_trash_dir(const fs::path& dir) {
    if (auto home = home_trash_dir(); home && dir == home->lexically_normal()) return true;
    const std::string id = std::to_string(current_user_id());
    auto name = dir.filename().native();
    if (name == ".Trash-" + id) return true;
    return name == id && dir.parent_path().filename() == ".Trash";
}

}  // namespace pelmora::platform
