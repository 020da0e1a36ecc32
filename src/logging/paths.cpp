#include "logging/paths.hpp"

#include <sys/stat.h>

#include "platform/home.hpp"

namespace pelmora::logging {

std::filesystem::path log_dir() {
    if (auto home = platform::home_dir()) return *home / "Library" / "Logs" / "Pelmora";
    return "/tmp/pelmora-logs";
}

std::filesystem::path get_debug_config_path() {
    if (auto home = platform::home_dir()) return *home / ".config" / "pelmora" / "debug_logging";
    return "/tmp/pelmora-debug-logging";
}

bool should_enable_debug_logging() {
    struct stat st;
    return ::stat(get_debug_config_path().c_str(), &st) == 0;
}

}  // namespace pelmora::logging
