#include "cleanup/protected_paths.hpp"

#include <algorithm>

#include "platform/home.hpp"
#include "platform/safe_remove.hpp"

namespace pelmora::cleanup {
namespace {

// `path` is `folder` or lies inside it.
bool at_or_below(std::string_view path, std::string_view folder) {
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool matches(const ProtectedRule& rule, std::string_view path) {
    switch (rule.match) {
        case Match::Exactly:
            return path == rule.path;
        case Match::DirectChildOf:
            // "<rule>/<one non-empty name>".
            if (path.size() <= rule.path.size() + 1 || !at_or_below(path, rule.path)) return false;
            return path.find('/', rule.path.size() + 1) == std::string_view::npos;
        case Match::AtOrBelow:
            return at_or_below(path, rule.path);
        case Match::NamePrefix:
            return path.starts_with(rule.path);  // both begin with "/", so the first name does
    }
    return false;
}

// The home as written and with its links resolved; only where it exists
// when `existing_only`.
void add_home(std::vector<std::string>& out, const std::filesystem::path& home, bool existing_only) {
    auto resolved = platform::resolve_folder(home.native());
    if (!resolved && existing_only) return;
    if (auto lexical = normalise_absolute(home.native())) out.push_back(*lexical);
    if (resolved) out.push_back(*resolved);
}

}  // namespace

std::optional<std::string> normalise_absolute(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::vector<std::string_view> parts;
    for (auto part : platform::path_components(path)) {
        if (part != "..")
            parts.push_back(part);
        else if (!parts.empty())
            parts.pop_back();
    }
    if (parts.empty()) return std::string("/");
    std::string out;
    for (auto part : parts) {
        out += '/';
        out += part;
    }
    return out;
}

std::vector<std::string> home_folders() {
    std::vector<std::string> homes;
    if (auto home = platform::home_dir()) add_home(homes, *home, false);
    if (auto account = platform::account_home_dir()) add_home(homes, *account, false);
    // Service accounts keep their homes anywhere (/var/lib/postgresql, /srv/...).
    // A home of "/" refuses only the root itself, which is refused anyway.
    for (const auto& home : platform::account_database_homes()) add_home(homes, home, true);
    std::ranges::sort(homes);
    homes.erase(std::ranges::unique(homes).begin(), homes.end());
    return homes;
}

std::optional<Refusal> protected_path_refusal(std::string_view path, const std::vector<std::string>& homes) {
    auto normal = normalise_absolute(path);
    if (!normal) return Refusal::SystemPath;
    for (const auto& rule : kProtectedPaths) {
        if (!matches(rule, *normal)) continue;
        if (rule.refusal) return rule.refusal;
        break;
    }
    for (const auto& home : homes) {
        if (at_or_below(home, *normal)) return Refusal::HomeFolder;
    }
    return std::nullopt;
}

}  // namespace pelmora::cleanup
