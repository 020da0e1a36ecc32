#pragma once
// What the user's Trash folders hold: the home Trash and the Trash folders at
// the tops of the local volumes, newest first, each item with the path it
// came from (the path a restore takes), its size and when it was moved.
#include <cstdint>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::cleanup {

struct TrashListing {
    std::string path;   // the original path
    uint64_t size = 0;  // bytes, a folder's whole content
    bool is_dir = false;
    std::string deletion_date;  // as the info file has it, local time
    std::string trash_path;     // where the item is now: <Trash>/files/<name>
};

void to_json(Json& j, const TrashListing& t);

// Newest first (deletion date, then the info file's time), then by path.
// Info files whose item is no longer in files/ are left out: nothing could
// be restored from them. Never fails; no Trash at all is an empty list.
std::vector<TrashListing> list_trash();

Reply list_trash_command();

}  // namespace pelmora::cleanup
