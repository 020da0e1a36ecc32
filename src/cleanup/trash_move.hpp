#pragma once
// Moving one item into the freedesktop Trash of its own file system. The
// info file is written first and exclusively, which reserves the item's name
// in the Trash against another program trashing at the same moment; then
// the item is renamed into files/. Nothing is ever copied: an item that no
// rename can take into a Trash stays where it is.
#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace pelmora::cleanup {

struct TrashedItem {
    std::filesystem::path trash;  // the Trash folder
    std::string name;             // files/<name> and info/<name>.trashinfo
};

struct TrashFailure {
    std::string reason;
    bool gone = false;  // the item had disappeared by the time of the move
};

// The name an item gets in a Trash on the `attempt`-th try (1, 2, ...):
// "a.txt", "a.2.txt", "a.3.txt"; shortened at a character boundary so that
// "<name>.trashinfo" still fits in a folder entry.
std::string trash_entry_name(const std::string& name, unsigned attempt);

// Moves `name` of the open folder `dir` (`resolved_folder` with its links
// resolved) into its Trash, recording `resolved_folder`/`name` as the
// original path and `when` as the deletion date.
std::expected<TrashedItem, TrashFailure> move_to_trash(int dir, const std::filesystem::path& resolved_folder,
                                                       const std::string& name,
                                                       std::chrono::system_clock::time_point when);

}  // namespace pelmora::cleanup
