#include "logging/paths.hpp"

#include <sys/stat.h>

#include <string>

#include "platform/xdg_dirs.hpp"

namespace pelmora::logging {
namespace {

constexpr std::string_view kMacLogFolderSuffix = "Library/Logs/Pelmora";

// The lexical normal form without a trailing separator, so "logs/" and
// "a//b/../logs" name the folder as "logs" does.
std::string normal_text(const std::filesystem::path& path) {
    std::string text = path.lexically_normal().native();
    while (text.size() > 1 && text.ends_with('/')) text.pop_back();
    return text;
}

}  // namespace

std::filesystem::path log_dir() {
    if (auto state = platform::xdg_base_dir(platform::XdgBase::State)) return *state / "pelmora" / "logs";
    return "/tmp/pelmora-logs";
}

bool is_log_folder(std::string_view path) {
    std::string text = normal_text(std::filesystem::path(path));
    return text.ends_with(kMacLogFolderSuffix) || text == normal_text(log_dir());
}

std::filesystem::path get_debug_config_path() {
    if (auto config = platform::xdg_base_dir(platform::XdgBase::Config))
        return *config / "pelmora" / "debug_logging";
    return "/tmp/pelmora-debug-logging";
}

bool should_enable_debug_logging() {
    struct stat st;
    return ::stat(get_debug_config_path().c_str(), &st) == 0;
}

}  // namespace pelmora::logging
