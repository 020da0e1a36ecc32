/*
 * Judges a candidate base folder against the home, a fixed list of shared system folders, the user
 * folders and the other bases. Each path is taken both as written and normalised and with its
 * links resolved. A candidate is refused when any of its forms is at or above any form of a
 * protected folder, and the first match gives the reason.
 */
#include "platform/xdg_base_check.hpp"

#include <array>
#include <string_view>
#include <system_error>

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;

// Folders every account shares, or the system's own.
constexpr std::array<std::string_view, 28> kSharedFolders = {
    "/",    "/tmp",     "/var/tmp", "/dev/shm",   "/run",   "/run/lock", "/run/user",
    "/var", "/var/lib", "/var/log", "/var/cache", "/usr",   "/etc",      "/opt",
    "/srv", "/home",    "/mnt",     "/media",     "/boot",  "/proc",     "/sys",
    "/dev", "/bin",     "/sbin",    "/lib",       "/lib64", "/snap",     "/root",
};

// The path as written (normalised) and with its links resolved.
std::vector<std::string> forms_of(const fs::path& path) {
    auto text = [](const fs::path& p) {
        std::string t = p.lexically_normal().native();
        while (t.size() > 1 && t.back() == '/') t.pop_back();
        return t;
    };
    std::vector<std::string> forms{text(path)};
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(path, ec);
    // weakly_canonical resolves the part of the path that exists; on error, or when nothing
    // changes, only the written form is kept.
    if (!ec && text(resolved) != forms[0]) forms.push_back(text(resolved));
    return forms;
}

bool at_or_above(std::string_view folder, std::string_view path) {
    if (!path.starts_with(folder)) return false;
    // The boundary check stops "/home" from holding "/homework"; "/" holds every absolute path.
    return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

// `value` is `other`, or holds it, in any of their forms.
bool is_or_holds(const std::vector<std::string>& value, const fs::path& other) {
    for (const auto& o : forms_of(other))
        for (const auto& v : value)
            if (at_or_above(v, o)) return true;
    return false;
}

}  // namespace

std::optional<std::string> why_base_unusable(const fs::path& value, const BaseSurroundings& around) {
    const auto forms = forms_of(value);
    if (is_or_holds(forms, around.home))
        return forms_of(around.home) == forms ? std::string("it is the home folder")
                                              : std::string("it holds the home folder");
    // A value inside a shared folder, such as /tmp/cache, passes; only /tmp itself or a folder
    // above it is refused.
    for (auto shared : kSharedFolders)
        if (is_or_holds(forms, fs::path(shared)))
            return "it is or holds the shared folder " + std::string(shared);
    for (const auto& dir : around.user_dirs)
        if (is_or_holds(forms, dir)) return "it is or holds the user folder " + dir.native();
    for (const auto& [name, dir] : around.other_bases)
        if (is_or_holds(forms, dir)) return "it is or holds the folder of " + name + ", " + dir.native();
    return std::nullopt;
}

}  // namespace pelmora::platform
