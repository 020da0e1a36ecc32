#pragma once
// Where the freedesktop Trash keeps a user's trashed files: the home Trash in
// the XDG data folder, and on every other volume a Trash folder at the top
// of the volume. Each Trash folder holds files/<name> and, for each of them,
// info/<name>.trashinfo (the original path and the deletion date).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_entries.hpp"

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

// One Trash folder opened for moving items into it or out of it.
struct OpenTrash {
    std::filesystem::path dir;
    // Where a relative Path= of its info files starts: the data folder that
    // holds the home Trash, the top of the volume for a volume's Trash.
    std::filesystem::path base;
    bool home = false;
    UniqueFd folder;  // the Trash folder itself, which holds directorysizes
    UniqueFd files;
    UniqueFd info;
};

// The mount point of the mount that holds the folder at `resolved_folder`
// (its links resolved), from the mount table.
std::optional<std::filesystem::path> volume_top_of(const std::filesystem::path& resolved_folder);

// The Trash that takes items of the open folder `folder` (at the resolved
// path `resolved_folder`), made if missing: the home Trash when it lies on
// the same mount as the folder, so a rename reaches it; otherwise the
// Trash at the top of the folder's volume, <top>/.Trash/<uid> when .Trash is
// a real sticky folder, else <top>/.Trash-<uid>, made with mode 0700. Its
// files/ and info/ folders are made too. An errno value on failure.
//
// Each Trash folder, here and in trashes_for_folder, is opened without
// following a link and then checked on that same descriptor: a folder that
// the user owns and no other account can write into (EPERM otherwise), and
// a shared .Trash a real folder with the sticky bit. The home Trash is
// reached through links of the running account and root only.
std::expected<OpenTrash, int> trash_for_folder(int folder, const std::filesystem::path& resolved_folder);

// The existing Trash folders an item of `resolved_folder` can have been
// moved to: the home Trash, then the Trash folders at the top of its volume.
std::vector<OpenTrash> trashes_for_folder(const std::filesystem::path& resolved_folder);

// Writes a new regular file `name` (mode 0600) in `dir`, failing with EEXIST
// when anything, a link included, is there already. 0 or the errno value;
// a file that could not be written whole is removed again.
int create_new_file_at(int dir, const std::string& name, std::string_view text);

// Renames without ever replacing what is at the destination (EEXIST then).
// 0 or the errno value; EXDEV between file systems, nothing is copied.
int rename_no_replace_at(int from_dir, const std::string& from, int to_dir, const std::string& to);

// The text of a regular file in `dir` (a link is not followed), when it is
// no longer than `limit` bytes.
std::optional<std::string> read_small_file_at(int dir, const std::string& name, size_t limit);

// The modification time of `name` in `dir` in nanoseconds since 1970.
std::optional<int64_t> modified_ns_at(int dir, const std::string& name);

}  // namespace pelmora::platform
