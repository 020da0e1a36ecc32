#include "shell/desktop_paths.hpp"

#include <cstdlib>

#include "platform/home.hpp"

namespace pelmora::shell {
namespace {

std::optional<std::filesystem::path> xdg_dir(const char* variable, const char* home_relative) {
    const char* value = std::getenv(variable);
    if (value && *value) {
        std::filesystem::path p(value);
        // Relative values are invalid by the XDG rules and would depend on
        // the folder Pelmora was started from.
        if (p.is_absolute()) return p / "pelmora";
    }
    auto home = platform::home_dir();
    if (!home) return std::nullopt;
    return *home / home_relative / "pelmora";
}

}  // namespace

std::optional<std::filesystem::path> web_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }

std::optional<std::filesystem::path> web_cache_dir() { return xdg_dir("XDG_CACHE_HOME", ".cache"); }

}  // namespace pelmora::shell
