#pragma once
// Where the freedesktop Trash keeps a user's trashed files: the home Trash in
// the XDG data folder, and on every other volume a Trash folder at the top
// of the volume. Each Trash folder holds files/<name> and, for each of them,
// info/<name>.trashinfo (the original path and the deletion date).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::platform {

// The running process's real user id, as the Trash folders name it.
uint32_t current_user_id();

// The owner of the entry at `path` (a link at `path` is not followed).
std::optional<uint32_t> owner_of(const std::filesystem::path& path);

// $XDG_DATA_HOME/Trash; nullopt without a home folder.
std::optional<std::filesystem::path> home_trash_dir();

// The user's Trash folders at the tops of the volumes mounted at
// `mount_points`, in that order: <top>/.Trash/<uid>, used only when
// <top>/.Trash is a real folder (not a link) with the sticky bit set, so no
// other user can have planted the <uid> folder; then <top>/.Trash-<uid>. Each
// is taken only when it is a real folder owned by `uid`: a folder of that
// name that someone else made, or a link, could lead anywhere.
std::vector<std::filesystem::path> volume_trash_dirs(const std::vector<std::string>& mount_points,
                                                     uint32_t uid);

// Mount points of the real local volumes (see mounts.hpp), "/" included.
std::vector<std::string> local_volume_mount_points();

// Whether `dir` (lexically normal, absolute) is named like one of the running
// user's Trash folders: the home Trash, or <top>/.Trash-<uid> or
// <top>/.Trash/<uid> with the running user's id.
bool is_user_trash_dir(const std::filesystem::path& dir);

}  // namespace pelmora::platform
