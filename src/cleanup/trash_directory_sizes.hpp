#pragma once
// A Trash folder's directorysizes file: a cache of the disk usage of every
// folder in files/, so the desktop can total the Trash without walking it.
// One line per folder: "<bytes> <info file mtime, s> <percent-encoded name>";
// a line whose time no longer matches its info file is stale to readers.
// Files are not listed: a stat gives their size.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::cleanup {

// The text with the line for `name` replaced by (or added as) the given one.
std::string with_directory_size(std::string_view text, std::string_view name, uint64_t bytes, int64_t mtime);
// The text without the lines for any of `names`.
std::string without_directory_sizes(std::string_view text, const std::vector<std::string>& names);

// Blocks in use by the folder and everything below it, in bytes (as du -B1).
uint64_t disk_usage(const std::filesystem::path& folder);

// Rewrite the open Trash folder's directorysizes through a new file renamed
// over the old one, so two programs writing at once never leave it torn.
void record_directory_size(int trash, const std::string& name, uint64_t bytes, int64_t mtime);
void forget_directory_sizes(int trash, const std::vector<std::string>& names);

}  // namespace pelmora::cleanup
