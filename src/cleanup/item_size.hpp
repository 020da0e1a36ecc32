#pragma once
// The size an item frees when it leaves its folder, measured as the item
// itself: a link counts as the link, never as what it points to, and a file
// with several names counts once every name of it has been measured in the
// same request (`freed`), since until then removing a name frees nothing.
#include <cstdint>
#include <string>

#include "platform/seen_files.hpp"

namespace pelmora::cleanup {

struct ItemSize {
    uint64_t bytes = 0;  // a folder's byte total, else the length (0 when unreadable)
    bool is_dir = false;
};

// Without `freed`, every file counts whole (the size of what is moved).
ItemSize measure_item(int dir, const std::string& name, platform::FreedFiles* freed = nullptr);

}  // namespace pelmora::cleanup
