#pragma once
// What makes a rule acceptable. Every front (window, browser, command line)
// goes through these, so a rule that would leave nothing to scan, or a
// folder that is not a folder path, never reaches the settings file.
#include <optional>
#include <string>
#include <string_view>

#include "base/reply.hpp"
#include "base/user_rules.hpp"

namespace pelmora::rules {

// An absolute folder path in the form the rules keep (lexically normal, no
// trailing "/"), or the error naming `what` ("Excluded folder").
Result<std::string> normal_folder(std::string_view text, std::string_view what);

// Checks every rule and normalises the folders; duplicates are dropped,
// order kept. `home` is the home folder, whose exclusion is refused (also
// through a folder above it or a pattern matching one of its components).
Result<UserRules> checked_rules(const UserRules& given, const std::optional<std::string>& home);

}  // namespace pelmora::rules
