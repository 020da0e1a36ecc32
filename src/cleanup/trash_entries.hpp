#pragma once
// The entries of one open Trash folder as its info files describe them: each
// info/<name>.trashinfo that can be read names files/<name>, the path it came
// from and when it was moved. Restoring looks entries up by original path;
// listing shows them all.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/freedesktop_trash.hpp"

namespace pelmora::cleanup {

struct TrashEntry {
    std::string name;           // files/<name>
    std::string original;       // absolute, normalised (a relative Path= is taken from the Trash's base)
    std::string deletion_date;  // as written
    int64_t info_time = 0;      // the info file's modification time, ns since 1970

    // Newer compares greater: the deletion date first, then the info file's
    // time, which tells apart two moves within one second.
    auto recency() const { return std::tie(deletion_date, info_time); }
};

// Info files that cannot be read, parsed or placed are passed over.
std::vector<TrashEntry> read_trash_entries(const platform::OpenTrash& trash);

}  // namespace pelmora::cleanup
