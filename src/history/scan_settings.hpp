#pragma once
// What a stored summary's sizes depend on besides the tree itself: the
// scan's own settings and the rules that left entries out. A scan compares
// only with scans made under the same ones; otherwise an entry that was
// merely below the other threshold or depth, or excluded then, would show
// as new (and one excluded now as gone).
#include <cstdint>
#include <string>
#include <string_view>

#include "base/user_rules.hpp"

namespace pelmora::history {

// One canonical text per set of settings, so equal settings compare equal
// as stored text. `threshold` in bytes.
std::string explorer_settings(uint64_t threshold, uint32_t max_depth, const UserRules& rules);
std::string usage_settings(uint32_t depth, bool one_file_system, const UserRules& rules);

// The settings for people: "minimum size 1.0 MB, depth 8, 2 excluded
// patterns"; scans stored before settings were recorded have none.
std::string settings_text(std::string_view settings);

}  // namespace pelmora::history
