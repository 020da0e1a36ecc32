#pragma once
// The user's rules as deletion applies them: whatever a scan would leave out
// is refused here too, whoever sends the request and however old its list.
#include <string>

#include "base/user_rules.hpp"
#include "cleanup/deletion_target.hpp"

namespace pelmora::cleanup {

inline constexpr const char* kExcludedByRules = "excluded by your rules";

// The rules with each folder also in its resolved form, so a path reached
// through a link to an excluded folder (or an excluded folder named through
// a link) is still recognised.
UserRules resolved_rules(const UserRules& rules);

// Why the rules refuse `target` (both its lexical and its resolved form are
// tested), or empty. With `keep_reference_copies` (a request of the
// duplicate review), paths inside a reference folder are refused too.
std::string rule_refusal(const UserRules& rules, const DeletionTarget& target, bool keep_reference_copies);

}  // namespace pelmora::cleanup
