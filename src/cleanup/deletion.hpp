#pragma once
#include <string>
#include <vector>

#include "base/reply.hpp"
#include "base/user_rules.hpp"

namespace pelmora::cleanup {

// Removed for good, or moved to the freedesktop Trash of each item's file system.
enum class Mode { Permanent, ToTrash };

// What the user's rules refuse, per item (see rule_refusal.hpp).
struct RequestRules {
    UserRules rules;
    bool keep_reference_copies = false;  // the request comes from the duplicate review
};

Reply delete_files_command(const std::vector<std::string>& paths, Mode mode = Mode::Permanent,
                           const RequestRules& rules = {});

}  // namespace pelmora::cleanup
