#pragma once
// Small path-text helpers shared by the planner and the tree builder. Paths
// are kept as the bytes the file system gave; they become UTF-8 only in
// records.
#include <optional>
#include <string>
#include <string_view>

namespace pelmora::disk_explorer {

// The last component, ignoring trailing separators and "." components;
// nullopt for a path that has none ("/", "", or one ending in "..").
std::optional<std::string_view> last_component(std::string_view path);

// `base` and `name` joined by one separator.
std::string join_path(std::string_view base, std::string_view name);

}  // namespace pelmora::disk_explorer
