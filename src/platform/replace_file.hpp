#pragma once
// Small files of the program's own (records in the state folder) replaced
// whole: a reader sees the old text or the new one, never half of either.
#include <filesystem>
#include <string_view>

namespace pelmora::platform {

// Writes `text` (mode 0600) beside `path` and renames it over `path`,
// making the missing folders above it with mode 0700. 0 or the errno value;
// nothing is left behind on failure.
int replace_file(const std::filesystem::path& path, std::string_view text);

}  // namespace pelmora::platform
