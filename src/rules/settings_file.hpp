#pragma once
// The settings file the native side owns, $XDG_CONFIG_HOME/pelmora/settings.json:
// the user's rules under "excluded_folders", "excluded_patterns" and
// "reference_folders", beside whatever other keys it holds (kept as they are
// on every rewrite). Written atomically under a lock, so two processes
// changing it at once leave one whole version. A file that cannot be used
// is never overwritten: it is kept aside as settings.json.bad-<time> and the
// reason is reported.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/reply.hpp"
#include "base/user_rules.hpp"

namespace pelmora::rules {

// Null without a home folder.
std::optional<std::filesystem::path> settings_path();

struct LoadedSettings {
    Json document = Json::object();  // the whole file, unknown keys included
    UserRules rules;                 // the usable rules
    // What went wrong reading the file (kept aside, entries ignored); empty if nothing.
    std::string problem;
    // The file is there but could not be read: its rules are not known.
    bool unreadable = false;
};

LoadedSettings load_settings(const std::filesystem::path& path);

// Reads the rules, hands them to `change` and writes what it answers, all
// under the file's lock. Answers the rules written, or the error of `change`
// or of the write.
Result<LoadedSettings> update_settings(const std::filesystem::path& path,
                                       const std::function<Result<UserRules>(const UserRules&)>& change);

// The latest problem this process met with the file (a kept-aside file is
// reported once the scans have moved it, too); cleared by a successful write.
std::string last_settings_problem();

}  // namespace pelmora::rules
