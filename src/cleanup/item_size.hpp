#pragma once
// The size an item frees when it leaves its folder, measured as the item
// itself: a link counts as the link, never as what it points to.
#include <cstdint>
#include <string>

namespace pelmora::cleanup {

struct ItemSize {
    uint64_t bytes = 0;  // a folder's byte total, else the length (0 when unreadable)
    bool is_dir = false;
};

ItemSize measure_item(int dir, const std::string& name);

}  // namespace pelmora::cleanup
