#pragma once
#include <string_view>
#include <vector>

#include "base/cancel_token.hpp"
#include "base/reply.hpp"
#include "base/user_rules.hpp"
#include "overview/records.hpp"
#include "platform/mounts.hpp"

namespace pelmora::overview {

// Where the space of the account goes.
struct DiskAnalysis {
    DiskInfo disk_info;
    std::vector<CategoryBreakdown> categories;
    std::vector<DirectoryInfo> top_directories;
};

void to_json(Json& j, const DiskAnalysis& a);

// True when `prefix` is a leading part of `path`, whole component by whole
// component ("/" leads every absolute path; "/Us" does not lead "/Users/ann").
bool path_starts_with(std::string_view path, std::string_view prefix);

// The figures of the first volume mounted at a leading part of `path`, or an
// "Unknown" record at "/" with zeros.
DiskInfo disk_holding(std::string_view path, const std::vector<platform::Volume>& volumes);

// Fails with "Scan cancelled" once `cancel` is cancelled; its measures stop then.
// A place that `rules` exclude is neither measured nor listed; what they
// exclude below a place is not counted in it.
Result<DiskAnalysis> analyze_home_directory(const CancelToken* cancel = nullptr,
                                            const UserRules* rules = nullptr);
Reply analyze_home_directory_command(const CancelToken* cancel = nullptr, const UserRules* rules = nullptr);

}  // namespace pelmora::overview
