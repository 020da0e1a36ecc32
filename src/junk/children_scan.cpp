#include "junk/children_scan.hpp"

#include <optional>
#include <string>

#include "junk/category.hpp"
#include "junk/junk_log.hpp"
#include "junk/path_checks.hpp"
#include "junk/rotated_logs.hpp"
#include "logging/log.hpp"
#include "overview/folder_size.hpp"
#include "platform/dir_walk.hpp"
#include "platform/freedesktop_trash.hpp"
#include "platform/leave_out.hpp"
#include "platform/text.hpp"

namespace pelmora::junk {
namespace fs = std::filesystem;

namespace {

using platform::EntryType;
using platform::WalkEntry;

std::string display_name(const fs::path& path) {
    auto name = path.filename();
    return name.empty() ? std::string("Unknown") : platform::lossy_utf8(name);
}

// The item a direct child of a location stands for, if any: folders and
// regular files with bytes in them; links, sockets and devices never (what
// deleting a link frees is the link, not what it points at).
std::optional<JunkItem> child_item(const WalkEntry& child, const CatalogueEntry& entry,
                                   const ResolvedLocation& location, const std::string& current_log,
                                   const ScanControl& control) {
    // The walk leaves excluded children out; a location taken whole is checked here.
    if (control.rules && platform::leaves_out_path(*control.rules, child.path)) return std::nullopt;
    std::string text = platform::lossy_utf8(child.path);
    if (!owner_allows(location, fs::path(child.path))) return std::nullopt;
    if (text.find(kOwnSupportFolderText) != std::string::npos) {
        LOG_DEBUG(kLogTarget, "Skipping protected path", {"path", text});
        return std::nullopt;
    }
    fs::path path(child.path);
    if (child.type == EntryType::Directory) {
        if (is_own_log_folder(path)) return rotated_log_item(path, current_log);
        auto item = measured_folder_item(text, display_name(path), path, control, entry.id);
        LOG_DEBUG(kLogTarget, "Directory size calculated", {"path", text}, {"size_bytes", item.size},
                  {"size_mb", mib(item.size)}, {"files", item.file_count});
        if (item.size == 0) return std::nullopt;
        return item;
    }
    if (child.type == EntryType::Regular && child.stat) {
        control.file_seen(child.path);
        uint64_t length = child.stat->size;
        if (length == 0) return std::nullopt;
        LOG_DEBUG(kLogTarget, "File found", {"path", text}, {"size_bytes", length});
        return JunkItem{.path = std::move(text),
                        .name = display_name(path),
                        .size = length,
                        .file_count = 1,
                        .is_directory = false,
                        .item_type = std::string(entry.id),
                        .linked_files = linked_file_of(*child.stat)};
    }
    return std::nullopt;
}

// A location that is one item itself (a file, a folder measured whole, or
// the log folder as its rotated logs). A link is not an item.
std::optional<JunkItem> whole_item(const ResolvedLocation& location, const CatalogueEntry& entry,
                                   const std::string& current_log, const ScanControl& control) {
    auto st = platform::stat_path(location.path, false);
    if (!st) return std::nullopt;
    const std::string& path = location.path.native();
    WalkEntry self{.name = path, .path = path, .depth = 0, .type = st->type, .stat = &*st};
    return child_item(self, entry, location, current_log, control);
}

void scan_location(const ResolvedLocation& resolved, const CatalogueEntry& entry, const Claims& claims,
                   const std::string& current_log, const ScanControl& control, std::vector<JunkItem>& items) {
    const fs::path& location = resolved.path;
    std::string own = normal_text(location.native());
    if (resolved.take == Take::Whole) {
        if (claims.taken_elsewhere(own, own)) return;
        if (auto item = whole_item(resolved, entry, current_log, control)) items.push_back(std::move(*item));
        return;
    }
    if (!metadata_readable(location)) {
        LOG_DEBUG(kLogTarget, "Path does not exist, skipping", {"path", platform::lossy_utf8(location)});
        return;
    }
    LOG_DEBUG(kLogTarget, "Scanning base path", {"path", platform::lossy_utf8(location)});
    // One level of the shared walker, which leaves out non-disk mounts.
    // Listing order is discovery order; nothing is sorted by name.
    platform::WalkOptions options;
    options.max_depth = 1;
    options.file_stat = platform::StatDetail::Basic;
    options.parallel = false;
    options.cancel = control.cancel;
    options.unreadable = control.unreadable;
    options.leave_out = control.rules;
    auto no_descent = [](const WalkEntry&) { return false; };
    auto pick = [&](const WalkEntry& child) -> std::optional<JunkItem> {
        // Held by a more specific location (maybe another category's): listed there.
        if (claims.taken_elsewhere(normal_text(child.path), own)) return std::nullopt;
        return child_item(child, entry, resolved, current_log, control);
    };
    auto found = platform::walk_collect<JunkItem>(location, options, no_descent, pick);
    items.insert(items.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

}  // namespace

JunkCategory scan_junk_category(const CatalogueEntry& entry, const std::vector<ResolvedLocation>& locations,
                                const Claims& claims, const ScanControl& control) {
    LOG_DEBUG(kLogTarget, "Starting scan for category", {"category", entry.id});
    const std::string current_log = current_log_name();
    std::vector<JunkItem> items;
    for (const auto& location : locations) {
        if (control.stopped()) break;
        scan_location(location, entry, claims, current_log, control, items);
    }
    sort_largest_first(items);
    auto category = make_category(entry, std::move(items));
    LOG_INFO(kLogTarget, "Category scan complete", {"category", category.id}, {"name", category.name},
             {"total_size_bytes", category.size}, {"total_size_gb", gib(category.size)},
             {"file_count", category.file_count}, {"item_count", category.items.size()});
    return category;
}

}  // namespace pelmora::junk
