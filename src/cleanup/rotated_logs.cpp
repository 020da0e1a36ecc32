#include "cleanup/rotated_logs.hpp"

#include "cleanup/log_target.hpp"
#include "logging/log.hpp"
#include "platform/dir_entries.hpp"
#include "platform/safe_remove.hpp"
#include "platform/text.hpp"

namespace pelmora::cleanup {
namespace {
constexpr std::string_view kLogPrefix = "pelmora.log.";
}  // namespace

bool is_rotated_log_name(std::string_view name, std::string_view current_date) {
    if (!name.starts_with(kLogPrefix)) return false;
    return name.substr(kLogPrefix.size()) != current_date;
}

RemovedLogs remove_rotated_logs(int dir, const std::string& name, std::string_view current_date) {
    RemovedLogs removed;
    auto folder = platform::open_dir_at(dir, name.c_str());
    if (!folder) return removed;
    auto entries = platform::list_dir(folder.get());
    if (!entries) return removed;
    for (const auto& entry : *entries) {
        if (!is_rotated_log_name(entry.name, current_date)) continue;
        auto st = platform::stat_at(folder.get(), entry.name.c_str(), false);
        if (!st) continue;
        if (platform::unlink_file_at(folder.get(), entry.name) != 0) continue;
        removed.count += 1;
        removed.bytes += st->size;
        LOG_DEBUG(kTarget, "Deleted rotated log", {"file", platform::lossy_utf8(entry.name)});
    }
    return removed;
}

}  // namespace pelmora::cleanup
