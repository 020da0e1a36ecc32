#include "junk/folder_walks.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "junk/category.hpp"
#include "junk/junk_log.hpp"
#include "junk/path_checks.hpp"
#include "logging/log.hpp"
#include "overview/folder_size.hpp"
#include "platform/dir_walk.hpp"
#include "platform/text.hpp"

namespace pelmora::junk {
namespace fs = std::filesystem;

namespace {

using platform::EntryType;
using platform::WalkEntry;

// No metadata is read while walking: names and d_type decide which entries
// are looked at more closely. Links are never walked into, nor listed: what
// deleting one frees is the link, not the folder it points at.
platform::WalkOptions walk_to_depth(int max_depth, const ScanControl& control) {
    platform::WalkOptions options;
    options.max_depth = static_cast<uint32_t>(max_depth);
    options.file_stat = platform::StatDetail::None;
    options.dir_stat = platform::StatDetail::None;
    options.follow_links = false;
    options.cancel = control.cancel;
    options.unreadable = control.unreadable;
    options.leave_out = control.rules;
    return options;
}

// The walker settles an entry's own type (from d_type, else without following a link).
bool is_folder(const WalkEntry& e) {
    return e.type == EntryType::Directory;
}

// Files the walk passes are examined too, as far as progress goes.
void note_file(const ScanControl& control, const WalkEntry& e) {
    if (e.type == EntryType::Regular) control.file_seen(e.path);
}

std::string parent_name(const fs::path& path, std::string_view fallback) {
    auto parent = path.parent_path().filename();
    return parent.empty() ? std::string(fallback) : platform::lossy_utf8(parent);
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool is_cache_name(std::string_view name) {
    std::string lower = platform::to_lower_unicode(platform::lossy_utf8(name));
    for (auto cache_name : kCacheFolderNames)
        if (lower == cache_name) return true;
    return false;
}

bool in_own_support_folder(const WalkEntry& e) {
    return contains(platform::lossy_utf8(e.path), kOwnSupportFolderText);
}

// A folder at the cache depths that the scan would measure (before the
// folder test and the size threshold).
bool is_cache_candidate(const WalkEntry& e) {
    return e.depth >= static_cast<uint32_t>(kCacheMinDepth) && is_cache_name(e.name) &&
           !contains(platform::lossy_utf8(e.path), kCacheExcludedText);
}

// Another location holds or is this entry: it is listed there, not here.
bool claimed_elsewhere(const Claims& claims, const WalkEntry& e, const std::string& own_root) {
    return claims.taken_elsewhere(normal_text(e.path), own_root);
}

}  // namespace

JunkCategory scan_language_folders(const CatalogueEntry& entry, const std::vector<ResolvedLocation>& roots,
                                   const Claims& claims, const ScanControl& control) {
    std::vector<JunkItem> items;
    for (const auto& location : roots) {
        const fs::path& root = location.path;
        const std::string own = normal_text(root.native());
        // A matching folder is looked at as a whole and not walked into, so a
        // language folder nested in another is not counted a second time.
        auto enter = [&](const WalkEntry& dir) {
            return !is_removable_language_folder(dir.name) && !claimed_elsewhere(claims, dir, own);
        };
        auto pick = [&](const WalkEntry& e) -> std::optional<JunkItem> {
            note_file(control, e);
            if (!is_folder(e) || !is_removable_language_folder(e.name)) return std::nullopt;
            if (claimed_elsewhere(claims, e, own)) return std::nullopt;
            fs::path path(e.path);
            if (!owner_allows(location, path)) return std::nullopt;
            auto item = measured_folder_item(
                platform::lossy_utf8(path),
                fmt::format("{} ({})", parent_name(path, "App"), platform::lossy_utf8(e.name)), path, control,
                entry.id);
            if (item.size == 0) return std::nullopt;
            return item;
        };
        auto found =
            platform::walk_collect<JunkItem>(root, walk_to_depth(kLanguageMaxDepth, control), enter, pick);
        items.insert(items.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
    }
    sort_largest_first(items);
    return make_category(entry, std::move(items));
}

JunkCategory scan_cache_folders(const CatalogueEntry& entry, const std::vector<ResolvedLocation>& roots,
                                const Claims& claims, const ScanControl& control) {
    std::vector<JunkItem> items;
    for (const auto& location : roots) {
        const fs::path& root = location.path;
        if (!metadata_readable(root)) continue;
        const std::string own = normal_text(root.native());
        // Cache candidates are measured whole rather than walked into; the
        // program's own support folder is not walked at all.
        auto enter = [&](const WalkEntry& dir) {
            return !in_own_support_folder(dir) && !is_cache_candidate(dir) &&
                   !claimed_elsewhere(claims, dir, own);
        };
        auto pick = [&](const WalkEntry& e) -> std::optional<JunkItem> {
            note_file(control, e);
            if (!is_folder(e) || in_own_support_folder(e) || !is_cache_candidate(e)) return std::nullopt;
            if (claimed_elsewhere(claims, e, own)) return std::nullopt;
            fs::path path(e.path);
            if (!owner_allows(location, path)) return std::nullopt;
            std::string app = parent_name(path, "Unknown App");
            auto item = measured_folder_item(platform::lossy_utf8(path), fmt::format("{} Cache", app), path,
                                             control, entry.id);
            if (item.size <= kCacheListedAbove) return std::nullopt;
            LOG_DEBUG(kLogTarget, "Found app support cache", {"app", app}, {"path", item.path},
                      {"size_bytes", item.size}, {"size_mb", mib(item.size)}, {"files", item.file_count});
            return item;
        };
        auto found =
            platform::walk_collect<JunkItem>(root, walk_to_depth(kCacheMaxDepth, control), enter, pick);
        items.insert(items.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
    }
    sort_largest_first(items);
    auto category = make_category(entry, std::move(items));
    LOG_INFO(kLogTarget, "Application Support caches scan complete", {"total_size_bytes", category.size},
             {"total_size_gb", gib(category.size)}, {"file_count", category.file_count},
             {"item_count", category.items.size()});
    return category;
}

}  // namespace pelmora::junk
