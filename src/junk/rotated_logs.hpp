#pragma once
// The program's own log folder is offered only for its rotated files: the
// current day's log is still being written and is never counted.
#include <filesystem>
#include <optional>
#include <string>

#include "junk/records.hpp"

namespace pelmora::junk {

// True when `folder` is the program's log folder, or the one it had on macOS.
bool is_own_log_folder(const std::filesystem::path& folder);

// "pelmora.log." followed by today's UTC date.
std::string current_log_name();

// One item covering every "pelmora.log.*" file directly in `folder` except
// `current_name`; nothing when there is no such file with bytes in it.
std::optional<JunkItem> rotated_log_item(const std::filesystem::path& folder,
                                         const std::string& current_name);

}  // namespace pelmora::junk
