#pragma once
// get_user_rules and set_user_rules, and the rules a scan or a deletion runs
// under: the saved ones, plus any a front adds for one run.
#include <optional>
#include <string>
#include <vector>

#include "base/reply.hpp"
#include "base/user_rules.hpp"

namespace pelmora::rules {

// Lists that are absent stay as saved.
struct RulesChange {
    std::optional<std::vector<std::string>> excluded_folders;
    std::optional<std::vector<std::string>> excluded_patterns;
    std::optional<std::vector<std::string>> reference_folders;
};

// {"excluded_folders": [...], "excluded_patterns": [...], "reference_folders": [...],
//  "settings_file": path or null, "problem": text or null}
Reply get_user_rules_command();
Reply set_user_rules_command(const RulesChange& change);

// The saved rules with `extra` added (checked like saved ones). Fails when
// the settings file is there but cannot be read.
Result<UserRules> rules_for_run(const UserRules& extra = {});

}  // namespace pelmora::rules
