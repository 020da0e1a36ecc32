#include "cleanup/trash_info.hpp"

#include <cerrno>
#include <string_view>

#include "cleanup/log_target.hpp"
#include "cleanup/trash_directory_sizes.hpp"
#include "cleanup/trash_info_file.hpp"
#include "logging/log.hpp"
#include "platform/dir_entries.hpp"
#include "platform/freedesktop_trash.hpp"
#include "platform/safe_remove.hpp"
#include "platform/text.hpp"

namespace pelmora::cleanup {
namespace fs = std::filesystem;

namespace {


bool is_trash_files_folder(const fs::path& folder) {
    return folder.filename() == "files" && platform::is_user_trash_dir(folder.parent_path());
}

// The item's name an info file stands for, if it is named like one.
std::optional<std::string> item_name_of(const std::string& info_name) {
    if (info_name.size() <= kInfoSuffix.size() || !info_name.ends_with(kInfoSuffix)) return std::nullopt;
    return info_name.substr(0, info_name.size() - kInfoSuffix.size());
}

bool is_gone(int files_dir, const std::string& name) {
    return !platform::stat_at(files_dir, name.c_str(), false) && errno == ENOENT;
}

}  // namespace

std::optional<fs::path> trash_holding(const DeletionTarget& target) {
    if (!target.parent || target.normalised.empty()) return std::nullopt;
    // Named as a Trash item, or reached as one once the links are resolved.
    if (is_trash_files_folder(fs::path(target.normalised).parent_path()) ||
        is_trash_files_folder(*target.parent))
        return target.parent->parent_path();
    return std::nullopt;
}

uint64_t remove_orphan_trash_info(const fs::path& trash) {
    auto top = platform::open_dir_no_links(trash);
    if (!top) return 0;
    auto files = platform::open_dir_at(top->get(), "files");
    auto info = platform::open_dir_at(top->get(), "info");
    if (!files || !info) return 0;
    auto entries = platform::list_dir(info.get());
    if (!entries) return 0;
    uint64_t removed = 0;
    std::vector<std::string> gone;
    for (const auto& entry : *entries) {
        auto item = item_name_of(entry.name);
        if (!item) continue;
        auto st = platform::stat_at(info.get(), entry.name.c_str(), false);
        if (!st || st->type != platform::EntryType::Regular) continue;
        if (!is_gone(files.get(), *item)) continue;
        if (platform::unlink_file_at(info.get(), entry.name) != 0) continue;
        ++removed;
        gone.push_back(*item);
        LOG_DEBUG(kTarget, "Removed Trash info file", {"file", platform::lossy_utf8(entry.name)});
    }
    forget_directory_sizes(top->get(), gone);
    return removed;
}

}  // namespace pelmora::cleanup
