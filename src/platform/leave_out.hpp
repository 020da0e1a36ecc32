#pragma once
// The user's rules applied to paths: what every walk leaves out and what
// deletion refuses. One place decides, so a scan, the explorer and
// delete_files can never disagree about what a rule covers.
#include <string_view>

#include "base/user_rules.hpp"

namespace pelmora::platform {

// `path` is `folder` or lies below it (component-wise: /a/bc is not below /a/b).
bool at_or_below(std::string_view path, std::string_view folder);

// An entry met while walking down from a folder that was not left out: at
// or below an excluded folder, or its own name matches an excluded pattern.
bool leaves_out_entry(const UserRules& rules, std::string_view path, std::string_view name);

// Any absolute path: at or below an excluded folder, or any of its
// components matches an excluded pattern.
bool leaves_out_path(const UserRules& rules, std::string_view path);

// The excluded folder at or below `path` (an excluded folder that deleting
// `path` would take along), or empty.
std::string_view excluded_folder_within(const UserRules& rules, std::string_view path);

bool in_reference_folder(const UserRules& rules, std::string_view path);

}  // namespace pelmora::platform
