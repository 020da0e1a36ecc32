#include "platform/leave_out.hpp"

#include <algorithm>

#include "platform/name_glob.hpp"

namespace pelmora::platform {
namespace {

bool below_any(const std::vector<std::string>& folders, std::string_view path) {
    return std::ranges::any_of(folders, [&](const std::string& f) { return at_or_below(path, f); });
}

bool name_matches(const UserRules& rules, std::string_view name) {
    return std::ranges::any_of(rules.excluded_patterns,
                               [&](const std::string& p) { return glob_matches(p, name); });
}

}  // namespace

bool at_or_below(std::string_view path, std::string_view folder) {
    if (folder == "/") return path.starts_with('/');
    if (!path.starts_with(folder)) return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

bool leaves_out_entry(const UserRules& rules, std::string_view path, std::string_view name) {
    return below_any(rules.excluded_folders, path) || name_matches(rules, name);
}

bool leaves_out_path(const UserRules& rules, std::string_view path) {
    if (below_any(rules.excluded_folders, path)) return true;
    if (rules.excluded_patterns.empty()) return false;
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        if (end > at && name_matches(rules, path.substr(at, end - at))) return true;
        at = end + 1;
    }
    return false;
}

std::string_view excluded_folder_within(const UserRules& rules, std::string_view path) {
    for (const std::string& f : rules.excluded_folders)
        if (at_or_below(f, path)) return f;
    return {};
}

bool in_reference_folder(const UserRules& rules, std::string_view path) {
    return below_any(rules.reference_folders, path);
}

}  // namespace pelmora::platform
