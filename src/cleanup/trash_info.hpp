#pragma once
// A freedesktop Trash keeps, for every files/<name>, an info/<name>.trashinfo
// with the original path; the desktop lists the Trash from those info files.
// Removing an item from the Trash therefore also removes its info file, or
// the desktop's Trash view would show a ghost entry.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "cleanup/deletion_target.hpp"

namespace pelmora::cleanup {

// The Trash folder (its links resolved) whose files/ folder directly holds
// `target`, when `target` is an item of one of the user's Trash folders.
std::optional<std::filesystem::path> trash_holding(const DeletionTarget& target);

// Removes every regular info/<name>.trashinfo of `trash` whose files/<name>
// is gone: those of the items just removed, and any left behind before,
// with their directorysizes lines. Never follows a link; returns how many
// info files were removed.
uint64_t remove_orphan_trash_info(const std::filesystem::path& trash);

}  // namespace pelmora::cleanup
