#include "cleanup/trash_list.hpp"

#include <algorithm>
#include <set>

#include "cleanup/item_size.hpp"
#include "cleanup/trash_entries.hpp"
#include "logging/log.hpp"
#include "platform/dir_entries.hpp"
#include "platform/text.hpp"

namespace pelmora::cleanup {
namespace {

struct Found {
    TrashListing shown;
    TrashEntry entry;
};

}  // namespace

void to_json(Json& j, const TrashListing& t) {
    j = Json::object();
    j["path"] = t.path;
    j["size"] = t.size;
    j["is_dir"] = t.is_dir;
    j["deletion_date"] = t.deletion_date;
    j["trash_path"] = t.trash_path;
}

std::vector<TrashListing> list_trash() {
    // Each volume's Trash folders come with the home Trash; a Trash reached
    // from two volumes is read once.
    std::vector<std::string> tops{"/"};
    for (const auto& point : platform::local_volume_mount_points())
        if (point != "/") tops.push_back(point);
    std::set<std::filesystem::path> read;
    std::vector<Found> found;
    for (const auto& top : tops) {
        for (const auto& trash : platform::trashes_for_folder(top)) {
            if (!read.insert(trash.dir).second) continue;
            for (TrashEntry& entry : read_trash_entries(trash)) {
                if (!platform::stat_at(trash.files.get(), entry.name.c_str(), false)) continue;
                const ItemSize size = measure_item(trash.files.get(), entry.name);
                TrashListing shown{
                    .path = platform::lossy_utf8(entry.original),
                    .size = size.bytes,
                    .is_dir = size.is_dir,
                    .deletion_date = platform::lossy_utf8(entry.deletion_date),
                    .trash_path = platform::lossy_utf8((trash.dir / "files" / entry.name).native())};
                found.push_back(Found{std::move(shown), std::move(entry)});
            }
        }
    }
    std::ranges::stable_sort(found, [](const Found& a, const Found& b) {
        if (a.entry.recency() != b.entry.recency()) return a.entry.recency() > b.entry.recency();
        return a.entry.original < b.entry.original;
    });
    std::vector<TrashListing> out;
    for (Found& f : found) out.push_back(std::move(f.shown));
    LOG_INFO("pelmora_lib", "Listed the Trash", {"count", out.size()});
    return out;
}

Reply list_trash_command() {
    return Json(list_trash());
}

}  // namespace pelmora::cleanup
