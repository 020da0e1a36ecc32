#pragma once
// Where the desktop window keeps the web view's data (local storage) and
// cache, following the XDG base-directory rules.
#include <filesystem>
#include <optional>

namespace pelmora::shell {

// "$XDG_DATA_HOME/pelmora", or "~/.local/share/pelmora" when XDG_DATA_HOME is
// unset, empty or not absolute; nullopt without a home folder.
std::optional<std::filesystem::path> web_data_dir();

// "$XDG_CACHE_HOME/pelmora", or "~/.cache/pelmora", by the same rule.
std::optional<std::filesystem::path> web_cache_dir();

}  // namespace pelmora::shell
