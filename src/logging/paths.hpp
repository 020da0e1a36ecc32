#pragma once
#include <filesystem>

namespace pelmora::logging {

// "Library/Logs/Pelmora" in the home folder, else "/tmp/pelmora-logs".
std::filesystem::path log_dir();

// ".config/pelmora/debug_logging" in the home folder, else "/tmp/pelmora-debug-logging".
std::filesystem::path get_debug_config_path();

// True when the debug switch file exists.
bool should_enable_debug_logging();

}  // namespace pelmora::logging
