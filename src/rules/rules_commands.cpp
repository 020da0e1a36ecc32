/*
 * Gives the fronts read and write access to the user's rules, and builds the rules a run uses.
 * Reads and writes go through settings_path, load_settings and update_settings. Any new or added
 * rules pass through checked_rules together with the normalised home folder, so the home folder
 * cannot be excluded. Each answer also carries the settings path and the latest problem recorded
 * with the file.
 */
#include "rules/rules_commands.hpp"

#include "platform/home.hpp"
#include "platform/text.hpp"
#include "rules/rule_checks.hpp"
#include "rules/settings_file.hpp"

namespace pelmora::rules {
namespace {

// Normalised the same way as rule folders, so checked_rules can compare it with them. It is null
// when there is no home folder or it fails to normalise.
std::optional<std::string> home_text() {
    auto home = platform::home_dir();
    if (!home) return std::nullopt;
    auto normal = normal_folder(home->native(), "Home folder");
    return normal ? std::optional<std::string>(*normal) : std::nullopt;
}

Json answer(const UserRules& rules, const std::optional<std::filesystem::path>& path) {
    Json j = Json::object();
    j["excluded_folders"] = rules.excluded_folders;
    j["excluded_patterns"] = rules.excluded_patterns;
    j["reference_folders"] = rules.reference_folders;
    j["settings_file"] = path ? Json(platform::lossy_utf8(*path)) : Json(nullptr);
    std::string problem = last_settings_problem();
    // An empty problem string means there is no problem, and the answer carries null.
    j["problem"] = problem.empty() ? Json(nullptr) : Json(problem);
    return j;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

Reply get_user_rules_command() {
    auto path = settings_path();
    UserRules rules;
    // Without a settings path the answer has empty lists and a null settings_file.
    if (path) rules = load_settings(*path).rules;
    return answer(rules, path);
}

Reply set_user_rules_command(const RulesChange& change) {
    auto path = settings_path();
    if (!path) return fail("Could not find home directory");
    const auto home = home_text();
    // The lambda gets the rules as read under the file lock. Lists the change leaves out keep what
    // is on disk at that moment. checked_rules then checks all three lists, the unchanged ones
    // included.
    auto saved = update_settings(*path, [&](const UserRules& now) -> Result<UserRules> {
        UserRules next = now;
        if (change.excluded_folders) next.excluded_folders = *change.excluded_folders;
        if (change.excluded_patterns) next.excluded_patterns = *change.excluded_patterns;
        if (change.reference_folders) next.reference_folders = *change.reference_folders;
        return checked_rules(next, home);
    });
    if (!saved) return fail(saved.error());
    return answer(saved->rules, path);
}

Result<UserRules> rules_for_run(const UserRules& extra) {
    UserRules rules;
    if (auto path = settings_path()) {
        LoadedSettings loaded = load_settings(*path);
        // Running without rules that exist would scan and remove what they protect.
        if (loaded.unreadable) return fail(loaded.problem);
        rules = std::move(loaded.rules);
    }
    // With nothing extra, the loaded rules are returned unchecked; load_settings has already
    // filtered them entry by entry.
    if (extra == UserRules{}) return rules;
    append(rules.excluded_folders, extra.excluded_folders);
    append(rules.excluded_patterns, extra.excluded_patterns);
    append(rules.reference_folders, extra.reference_folders);
    // Saved and extra entries are concatenated and checked together, so one refused extra entry
    // makes the whole run fail.
    return checked_rules(rules, home_text());
}

}  // namespace pelmora::rules
