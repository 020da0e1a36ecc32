#include "platform/xdg_dirs.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/home.hpp"
#include "platform/xdg_base_check.hpp"

namespace pelmora::platform {
namespace {

struct BaseRule {
    const char* variable;
    const char* home_relative;
};

BaseRule rule_of(XdgBase base) {
    switch (base) {
        case XdgBase::Cache:
            return {"XDG_CACHE_HOME", ".cache"};
        case XdgBase::Data:
            return {"XDG_DATA_HOME", ".local/share"};
        case XdgBase::Config:
            return {"XDG_CONFIG_HOME", ".config"};
        case XdgBase::State:
            return {"XDG_STATE_HOME", ".local/state"};
    }
    return {"XDG_CACHE_HOME", ".cache"};
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The quoted value with backslash escapes taken literally, as the desktop's
// own reader does.
std::optional<std::string> unquote(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out.push_back(value[i]);
    }
    return out;
}

constexpr XdgBase kBases[] = {XdgBase::Cache, XdgBase::Data, XdgBase::Config, XdgBase::State};

// The variable's value as set: relative values are invalid by the XDG rules
// and would depend on the folder Pelmora was started from.
std::optional<std::filesystem::path> set_value(XdgBase base) {
    const char* value = std::getenv(rule_of(base).variable);
    if (value && value[0] == '/') return std::filesystem::path(value);
    return std::nullopt;
}

std::vector<UserDir> user_dirs_in(const std::filesystem::path& config, const std::filesystem::path& home) {
    std::ifstream in(config / "user-dirs.dirs");
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return parse_user_dirs(text.str(), home);
}

// What a set value must keep clear of. The user folders are read from both
// the configured and the default config folder, and the default names count
// too: which of them the desktop uses cannot be known before the config
// folder itself has been judged.
BaseSurroundings surroundings_of(XdgBase base, const std::filesystem::path& home) {
    BaseSurroundings around;
    around.home = home;
    for (const char* name :
         {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"})
        around.user_dirs.push_back(home / name);
    for (const auto& config : {set_value(XdgBase::Config).value_or(home / ".config"), home / ".config"})
        for (UserDir& d : user_dirs_in(config, home)) around.user_dirs.push_back(std::move(d.path));
    for (XdgBase other : kBases) {
        if (other == base) continue;
        BaseRule rule = rule_of(other);
        around.other_bases.emplace_back(rule.variable, home / rule.home_relative);
        if (auto value = set_value(other)) around.other_bases.emplace_back(rule.variable, *value);
    }
    return around;
}

struct BaseChoice {
    std::filesystem::path path;
    std::optional<std::string> refusal;  // why the set value is not used
};

std::optional<BaseChoice> choose_base(XdgBase base) {
    auto home = home_dir();
    auto value = set_value(base);
    if (!home) {
        if (value) return BaseChoice{*value, std::nullopt};
        return std::nullopt;
    }
    std::filesystem::path fallback = *home / rule_of(base).home_relative;
    // The default is where the base is anyway; naming it is never a fault.
    if (!value || value->lexically_normal() == fallback.lexically_normal())
        return BaseChoice{value.value_or(fallback), std::nullopt};
    if (auto why = why_base_unusable(*value, surroundings_of(base, *home))) return BaseChoice{fallback, why};
    return BaseChoice{*value, std::nullopt};
}

}  // namespace

std::optional<std::filesystem::path> xdg_base_dir(XdgBase base) {
    auto choice = choose_base(base);
    if (!choice) return std::nullopt;
    return choice->path;
}

std::vector<RefusedBase> refused_xdg_bases() {
    std::vector<RefusedBase> refused;
    for (XdgBase base : kBases) {
        auto choice = choose_base(base);
        if (!choice || !choice->refusal) continue;
        refused.push_back({.variable = rule_of(base).variable,
                           .value = *set_value(base),
                           .used = choice->path,
                           .reason = *choice->refusal});
    }
    return refused;
}

std::vector<UserDir> parse_user_dirs(std::string_view text, const std::filesystem::path& home) {
    std::vector<UserDir> dirs;
    std::istringstream lines{std::string(text)};
    for (std::string raw; std::getline(lines, raw);) {
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view name = trim(line.substr(0, eq));
        if (!name.starts_with("XDG_") || !name.ends_with("_DIR") || name.size() <= 8) continue;
        auto value = unquote(trim(line.substr(eq + 1)));
        if (!value) continue;
        std::filesystem::path path;
        if (value->starts_with("$HOME")) {
            std::string_view rest = std::string_view(*value).substr(5);
            if (!rest.empty() && rest.front() != '/') continue;  // "$HOMEX" is no home-relative path
            while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
            if (rest.empty()) continue;  // the home folder itself: the folder is switched off
            path = home / rest;
        } else if (value->starts_with('/')) {
            path = *value;
            if (path.lexically_normal() == home.lexically_normal()) continue;
        } else {
            continue;
        }
        dirs.push_back({std::string(name.substr(4, name.size() - 8)), std::move(path)});
    }
    return dirs;
}

std::optional<std::filesystem::path> xdg_user_dir(std::string_view key, std::string_view english_name) {
    auto home = home_dir();
    if (!home) return std::nullopt;
    if (auto config = xdg_base_dir(XdgBase::Config)) {
        std::optional<std::filesystem::path> found;
        // A later line for the same key wins, as when the file is sourced by a shell.
        for (UserDir& d : user_dirs_in(*config, *home))
            if (d.key == key) found = std::move(d.path);
        if (found) return found;
    }
    return *home / english_name;
}

}  // namespace pelmora::platform
