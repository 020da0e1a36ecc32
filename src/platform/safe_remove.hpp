#pragma once
// Removal relative to folder descriptors that never follows a symbolic link:
// not on the way to the item, not at the item, not anywhere below it. A
// folder swapped for a link between the caller's checks and the removal is
// removed as the link it has become, and what the link points to stays.
#include <expected>
#include <filesystem>
#include <string>

#include "platform/dir_entries.hpp"

namespace pelmora::platform {

// Opens an absolute folder path component by component, each with
// O_NOFOLLOW, so a symbolic link anywhere on the path fails with ELOOP
// instead of leading elsewhere. Passing through a folder needs only search
// permission, as for a plain path lookup. The error is an errno value.
std::expected<UniqueFd, int> open_dir_no_links(const std::filesystem::path& absolute);

// Removes `name` inside `dir`: a folder together with everything below it,
// anything else (a symbolic link included) as a single entry. Never follows a
// link and never descends into a mount point below the item (another file
// system or a bind mount: it is left alone, and its removal fails). Removes as much as it
// can and answers 0, or the first errno value met.
int remove_entry_at(int dir, const std::string& name);

// Removes one entry that is not a folder; 0 or the errno value.
int unlink_file_at(int dir, const std::string& name);

}  // namespace pelmora::platform
