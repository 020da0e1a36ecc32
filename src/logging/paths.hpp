#pragma once
#include <filesystem>
#include <string_view>

namespace pelmora::logging {

// The log folder: "pelmora/logs" in the XDG state folder (~/.local/state
// unless XDG_STATE_HOME says otherwise), else "/tmp/pelmora-logs".
std::filesystem::path log_dir();

// True for a path naming a folder of the program's own log: the log folder
// above, or "…Library/Logs/Pelmora", where macOS homes keep it. Such a folder
// is never listed or removed as a whole, only its rotated files.
bool is_log_folder(std::string_view path);

// "pelmora/debug_logging" in the XDG config folder, else "/tmp/pelmora-debug-logging".
std::filesystem::path get_debug_config_path();

// True when the debug switch file exists.
bool should_enable_debug_logging();

}  // namespace pelmora::logging
