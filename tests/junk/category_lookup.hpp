#pragma once
// The category of a junk scan's answer with a given id, if it is there.
#include <algorithm>
#include <string_view>

#include "junk/junk_scan.hpp"

namespace pelmora::junk {

inline const JunkCategory* find(const JunkScanResult& r, std::string_view id) {
    auto it = std::ranges::find(r.categories, id, &JunkCategory::id);
    return it == r.categories.end() ? nullptr : &*it;
}

}  // namespace pelmora::junk
