#pragma once
// Putting items back from the freedesktop Trash: for each original path, the
// most recent Trash entry that came from it is renamed back to the place its
// info file records, never over anything that is there now and never
// through a symbolic link. Folders on the way that are gone are made again,
// as file managers do, unless one would be a home or a protected folder.
#include <cstdint>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::cleanup {

struct RestoreResult {
    uint64_t restored_count = 0;
    uint64_t restored_size = 0;         // bytes, measured in the Trash just before the move back
    std::vector<std::string> restored;  // paths as received
    std::vector<std::string> failed;    // "{path as received}: {reason}"
};

void to_json(Json& j, const RestoreResult& r);

// `paths` are original paths as they were given to delete_files. The whole
// request is refused, before anything moves, when one of them is a protected
// folder or a home folder.
Reply restore_from_trash_command(const std::vector<std::string>& paths);

}  // namespace pelmora::cleanup
