#pragma once
// Removal relative to folder descriptors that never follows a symbolic link:
// not on the way to the item, not at the item, not anywhere below it. A
// folder swapped for a link between the caller's checks and the removal is
// removed as the link it has become, and what the link points to stays.
//
// Paths are looked up one component at a time relative to descriptors, so a
// path longer than PATH_MAX is handled like any other.
#include <cerrno>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_entries.hpp"
#include "platform/mounts.hpp"

namespace pelmora::platform {

// The names of a path between its slashes, in order, without empty ones and
// without "." unless kept (after a link, "link/." names the link's target).
// The views point into `path`.
std::vector<std::string_view> path_components(std::string_view path, bool keep_dots = false);

// Opens the folder `name` inside `dir` for passing through (O_PATH) without
// following a link: ELOOP for a link, including one to something that is
// not a folder. The error is an errno value.
std::expected<UniqueFd, int> open_child_no_link(int dir, const std::string& name);

// Opens an absolute folder path component by component, each with
// O_NOFOLLOW, so a symbolic link anywhere on the path fails with ELOOP
// instead of leading elsewhere. Passing through a folder needs only search
// permission, as for a plain path lookup. The error is an errno value.
std::expected<UniqueFd, int> open_dir_no_links(const std::filesystem::path& absolute);

// Which symbolic links a lookup follows.
enum class LinkTrust {
    Any,
    // Only links owned by the running account or root: another account's link
    // may lead anywhere by the time it is used (the kernel's protected-symlinks
    // rule, applied here whatever the system's setting says). Paths to remove,
    // move or restore into are looked up so.
    OwnOrRoot,
};

// The error of a lookup that met a link it does not follow.
inline constexpr int kLinkNotFollowed = EPERM;

// The absolute folder path with every symbolic link and "." or ".." resolved,
// as realpath gives it, without realpath's length limit. ENOTDIR when a
// component is not a folder, EINVAL for a relative path or a NUL byte,
// kLinkNotFollowed for a link that `trust` does not follow; the error is an
// errno value.
std::expected<std::string, int> resolve_folder(std::string_view absolute, LinkTrust trust = LinkTrust::Any);

// A folder of a path that open_or_make_dir_no_links could not open or make.
struct DirFailure {
    int error = 0;       // errno value; ELOOP for a link on the way
    std::string folder;  // the absolute path of that folder
};

// open_dir_no_links that makes the folders missing on the way, as mkdir -p
// does (mode 0777 less the umask), never through a link. `may_make` is asked
// with each missing folder's absolute path before it is made; a folder it
// refuses fails with ENOENT.
std::expected<UniqueFd, DirFailure> open_or_make_dir_no_links(
    const std::filesystem::path& absolute, const std::function<bool(const std::string&)>& may_make);

// Whether the mount table `table` has a file system, or a bind mount of any
// folder, mounted at the folder `resolved` (links resolved) or below it.
bool holds_mount_point(const std::vector<MountEntry>& table, std::string_view resolved);

// Metadata of what the absolute path names, looked up as the system would
// (links on the way followed, ".." taken on disk after them; a link at the
// last component followed only when asked or when a trailing slash asks for
// a folder), without a length limit. nullopt when it names nothing (a NUL
// byte included).
std::optional<FileStat> stat_any_length(std::string_view absolute, bool follow_link);

// A short path that reaches `name` inside the open folder `dir` through the
// process's descriptor table, for code that takes a path whatever the length
// of the real one. Valid while `dir` stays open.
std::filesystem::path path_through_descriptor(int dir, std::string_view name);

// Whether `name` inside `dir` is the root of another mount than the one that
// holds `dir`: another file system, or a bind mount (of the same one too).
bool is_mount_point_at(int dir, const std::string& name);

// Removes `name` inside `dir`: a folder together with everything below it,
// anything else (a symbolic link included) as a single entry. Never follows a
// link and never empties a mount: one at the item itself or below it (another
// file system or a bind mount) is left alone, and its removal fails with
// EBUSY. Removes as much as it can and answers 0, or the first errno value met.
int remove_entry_at(int dir, const std::string& name);

// Removes one entry that is not a folder; 0 or the errno value.
int unlink_file_at(int dir, const std::string& name);

}  // namespace pelmora::platform
