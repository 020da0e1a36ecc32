#include "cleanup/protected_paths.hpp"

#include <climits>
#include <cstdlib>

#include "platform/home.hpp"

namespace pelmora::cleanup {
namespace {

bool matches(const ProtectedRule& rule, std::string_view path) {
    if (rule.match == Match::Exactly) return path == rule.path;
    // Direct child: "<rule>/<one non-empty name>".
    if (path.size() <= rule.path.size() + 1 || !path.starts_with(rule.path)) return false;
    if (path[rule.path.size()] != '/') return false;
    return path.find('/', rule.path.size() + 1) == std::string_view::npos;
}

// `path` is `home` or a folder that holds it.
bool holds_or_is(std::string_view path, std::string_view home) {
    if (path == home) return true;
    return home.size() > path.size() && home.starts_with(path) && home[path.size()] == '/';
}

void add_home(std::vector<std::string>& out, const std::filesystem::path& home) {
    if (auto lexical = normalise_absolute(home.native())) out.push_back(*lexical);
    char buf[PATH_MAX];
    if (::realpath(home.c_str(), buf)) {
        if (auto resolved = normalise_absolute(buf)) out.push_back(*resolved);
    }
}

}  // namespace

std::optional<std::string> normalise_absolute(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty()) return std::string("/");
    std::string out;
    for (auto part : parts) {
        out += '/';
        out += part;
    }
    return out;
}

std::vector<std::string> own_home_folders() {
    std::vector<std::string> homes;
    if (auto home = platform::home_dir()) add_home(homes, *home);
    if (auto account = platform::account_home_dir()) add_home(homes, *account);
    return homes;
}

std::optional<Refusal> protected_path_refusal(std::string_view path,
                                              const std::vector<std::string>& own_homes) {
    auto normal = normalise_absolute(path);
    if (!normal) return Refusal::SystemPath;
    for (const auto& rule : kProtectedPaths) {
        if (matches(rule, *normal)) return rule.refusal;
    }
    for (const auto& home : own_homes) {
        if (holds_or_is(*normal, home)) return Refusal::HomeFolder;
    }
    return std::nullopt;
}

}  // namespace pelmora::cleanup
