#pragma once
#include <string>
#include <string_view>

namespace pelmora::disk_explorer {

inline constexpr std::string_view kRootColor = "#3D4250";
inline constexpr std::string_view kSmallItemsColor = "#4A4E5A";

// The treemap colour of an item, chosen by the first group of path fragments
// that occurs in its lower-cased path.
std::string get_folder_color(std::string_view path);

}  // namespace pelmora::disk_explorer
