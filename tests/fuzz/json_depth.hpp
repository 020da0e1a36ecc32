#pragma once
// The nesting depth of a parsed value, counted without descending further
// than `limit` + 1 levels, so a value deeper than the stack allows is still
// measured safely.
#include <algorithm>
#include <cstddef>

#include "base/reply.hpp"

namespace pelmora::fuzz {

inline size_t json_depth(const Json& value, size_t limit) {
    if (!value.is_structured()) return 0;
    if (limit == 0) return 1;
    size_t deepest = 0;
    for (const auto& child : value) deepest = std::max(deepest, json_depth(child, limit - 1));
    return deepest + 1;
}

}  // namespace pelmora::fuzz
