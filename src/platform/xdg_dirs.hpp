#pragma once
// Where a Linux desktop keeps things: the XDG base folders (cache, data,
// config, state) and the user folders named in user-dirs.dirs (Videos,
// Pictures, ...). Everything is resolved against the home folder of
// `home_dir()`, so a fixture home in HOME gets its own folders.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::platform {

enum class XdgBase { Cache, Data, Config, State };

// $XDG_CACHE_HOME, $XDG_DATA_HOME, $XDG_CONFIG_HOME or $XDG_STATE_HOME when
// set to an absolute path that can serve as the base (xdg_base_check.hpp);
// otherwise ~/.cache, ~/.local/share, ~/.config or ~/.local/state. nullopt
// without a home folder.
std::optional<std::filesystem::path> xdg_base_dir(XdgBase base);

// A base variable whose value is not used, for the warning that says so.
struct RefusedBase {
    std::string variable;  // "XDG_CACHE_HOME"
    std::filesystem::path value;
    std::filesystem::path used;  // the default, used instead
    std::string reason;
};
std::vector<RefusedBase> refused_xdg_bases();

// The user folders of user-dirs.dirs, by their key without the XDG_ prefix
// and _DIR suffix ("DESKTOP", "DOWNLOAD", "TEMPLATES", "PUBLICSHARE",
// "DOCUMENTS", "MUSIC", "PICTURES", "VIDEOS").
struct UserDir {
    std::string key;
    std::filesystem::path path;
};

// Parses user-dirs.dirs text: `XDG_<KEY>_DIR="$HOME/<rest>"` or an absolute
// quoted path; other lines, and values naming the home folder itself (which
// the desktop uses to switch a folder off), are passed over.
std::vector<UserDir> parse_user_dirs(std::string_view text, const std::filesystem::path& home);

// The user folder for `key` as configured in $XDG_CONFIG_HOME/user-dirs.dirs,
// else ~/<english_name>. nullopt without a home folder.
std::optional<std::filesystem::path> xdg_user_dir(std::string_view key, std::string_view english_name);

}  // namespace pelmora::platform
