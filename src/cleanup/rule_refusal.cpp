#include "cleanup/rule_refusal.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "platform/leave_out.hpp"
#include "platform/text.hpp"

namespace pelmora::cleanup {
namespace {

void add_resolved(std::vector<std::string>& folders) {
    const size_t given = folders.size();
    for (size_t i = 0; i < given; ++i) {
        std::error_code ec;
        std::string real = std::filesystem::weakly_canonical(folders[i], ec).native();
        while (real.size() > 1 && real.ends_with('/')) real.pop_back();
        if (!ec && !real.empty() && std::ranges::find(folders, real) == folders.end())
            folders.push_back(real);
    }
}

std::string refusal_of(const UserRules& rules, const std::string& path, bool keep_reference_copies) {
    if (path.empty()) return {};
    if (platform::leaves_out_path(rules, path)) return kExcludedByRules;
    if (keep_reference_copies && platform::in_reference_folder(rules, path)) return kExcludedByRules;
    if (auto inside = platform::excluded_folder_within(rules, path); !inside.empty())
        return fmt::format("it holds {}, which is excluded by your rules", platform::lossy_utf8(inside));
    return {};
}

}  // namespace

UserRules resolved_rules(const UserRules& rules) {
    UserRules out = rules;
    add_resolved(out.excluded_folders);
    add_resolved(out.reference_folders);
    return out;
}

std::string rule_refusal(const UserRules& rules, const DeletionTarget& target, bool keep_reference_copies) {
    std::string reason = refusal_of(rules, target.normalised, keep_reference_copies);
    if (reason.empty() && target.parent)
        reason = refusal_of(rules, target.resolved_text(), keep_reference_copies);
    return reason;
}

}  // namespace pelmora::cleanup
