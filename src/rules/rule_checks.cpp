/*
 * Validates user scan rules before use. Every folder is normalised to one absolute form,
 * exclusions and patterns that would leave the home folder unscanned are refused, and duplicates
 * after normalisation are dropped. checked_rules runs the three lists in order and stops at the
 * first failure, returning its message.
 */
#include "rules/rule_checks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "platform/leave_out.hpp"
#include "platform/name_glob.hpp"

namespace pelmora::rules {
namespace {

void add_once(std::vector<std::string>& list, std::string value) {
    // Keeps the first occurrence and its position; later equal values are dropped.
    if (std::ranges::find(list, value) == list.end()) list.push_back(std::move(value));
}

Result<std::string> checked_exclusion(std::string_view text, const std::optional<std::string>& home) {
    auto folder = normal_folder(text, "Excluded folder");
    if (!folder) return folder;
    if (*folder == "/") return fail("Cannot exclude the root folder /: nothing would be left to scan");
    // The exact home gets its own message before the check for folders holding it.
    if (home && *home == *folder)
        return fail(fmt::format("Cannot exclude your home folder {}: nothing would be left to scan", *home));
    if (home && platform::at_or_below(*home, *folder))
        return fail(
            fmt::format("Cannot exclude {}: it holds your home folder {}, so nothing would be left to scan",
                        *folder, *home));
    return folder;
}

Result<std::string> checked_pattern(const std::string& pattern, const std::optional<std::string>& home) {
    if (auto problem = platform::glob_problem(pattern); !problem.empty())
        return fail(fmt::format("Invalid pattern \"{}\": {}", pattern, problem));
    if (!home) return pattern;
    // Each component of the home path except the root is tried against the pattern. With home
    // /home/user, a pattern matching "home" or "user" would exclude the whole home.
    for (const auto& part : std::filesystem::path(*home)) {
        const std::string& name = part.native();
        if (name != "/" && platform::glob_matches(pattern, name))
            return fail(fmt::format(
                "Invalid pattern \"{}\": it matches \"{}\" in the path of your home folder {}, so nothing "
                "would be left to scan",
                pattern, name, *home));
    }
    return pattern;
}

}  // namespace

Result<std::string> normal_folder(std::string_view text, std::string_view what) {
    if (text.find('\0') != std::string_view::npos)
        return fail(fmt::format("{} cannot hold a NUL character", what));
    if (!text.starts_with('/')) return fail(fmt::format("{} must be an absolute path: {}", what, text));
    // lexically_normal folds "." and ".." without touching the disk, and the loop strips the
    // trailing slash it may leave: "/a/./b/../c/" becomes "/a/c".
    std::string normal = std::filesystem::path(text).lexically_normal().native();
    while (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
    return normal;
}

Result<UserRules> checked_rules(const UserRules& given, const std::optional<std::string>& home) {
    UserRules out;
    for (const auto& text : given.excluded_folders) {
        auto folder = checked_exclusion(text, home);
        if (!folder) return fail(folder.error());
        add_once(out.excluded_folders, std::move(*folder));
    }
    for (const auto& text : given.excluded_patterns) {
        auto pattern = checked_pattern(text, home);
        if (!pattern) return fail(pattern.error());
        add_once(out.excluded_patterns, std::move(*pattern));
    }
    // Reference folders are only normalised; they face none of the exclusion checks.
    for (const auto& text : given.reference_folders) {
        auto folder = normal_folder(text, "Reference folder");
        if (!folder) return fail(folder.error());
        add_once(out.reference_folders, std::move(*folder));
    }
    return out;
}

}  // namespace pelmora::rules
