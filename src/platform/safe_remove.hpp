#pragma once
// Removal relative to folder descriptors that never follows a symbolic link:
// not on the way to the item, not at the item, not anywhere below it. A
// folder swapped for a link between the caller's checks and the removal is
// removed as the link it has become, and what the link points to stays.
//
// Paths are looked up one component at a time relative to descriptors, so a
// path longer than PATH_MAX is handled like any other.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_entries.hpp"

namespace pelmora::platform {

// The names of a path between its slashes, in order, without empty ones and
// without "." unless kept (after a link, "link/." names the link's target).
// The views point into `path`.
std::vector<std::string_view> path_components(std::string_view path, bool keep_dots = false);

// Opens an absolute folder path component by component, each with
// O_NOFOLLOW, so a symbolic link anywhere on the path fails with ELOOP
// instead of leading elsewhere. Passing through a folder needs only search
// permission, as for a plain path lookup. The error is an errno value.
std::expected<UniqueFd, int> open_dir_no_links(const std::filesystem::path& absolute);

// The absolute folder path with every symbolic link and "." or ".." resolved,
// as realpath gives it, without realpath's length limit. ENOTDIR when a
// component is not a folder, EINVAL for a relative path or a NUL byte; the
// error is an errno value.
std::expected<std::string, int> resolve_folder(std::string_view absolute);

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
