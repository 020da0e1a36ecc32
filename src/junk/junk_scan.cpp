#include "junk/junk_scan.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "junk/catalogue.hpp"
#include "junk/category.hpp"
#include "junk/children_scan.hpp"
#include "junk/folder_walks.hpp"
#include "junk/junk_log.hpp"
#include "junk/locations.hpp"
#include "logging/log.hpp"
#include "logging/paths.hpp"
#include "platform/freedesktop_trash.hpp"
#include "platform/home.hpp"
#include "platform/text.hpp"
#include "platform/xdg_dirs.hpp"

namespace pelmora::junk {
namespace fs = std::filesystem;

namespace {

Places places_of(const fs::path& home, const JunkScanOptions& options) {
    return Places{.home = home,
                  .xdg_cache = platform::xdg_base_dir(platform::XdgBase::Cache),
                  .xdg_data = platform::xdg_base_dir(platform::XdgBase::Data),
                  .xdg_config = platform::xdg_base_dir(platform::XdgBase::Config),
                  .own_logs = logging::log_dir(),
                  .system_root = options.system_root,
                  .volumes = options.volumes ? *options.volumes : platform::local_volume_mount_points(),
                  .uid = platform::current_user_id()};
}

// The entry's category when its presence rule lets it into the result.
std::optional<JunkCategory> build_category(const CatalogueEntry& entry,
                                           const std::vector<ResolvedLocation>& locations,
                                           const Claims& claims, const JunkScanOptions& options,
                                           const ScanControl& control) {
    std::optional<JunkCategory> category;
    switch (entry.method) {
        case Method::Children:
            category = scan_junk_category(entry, locations, claims, control);
            break;
        case Method::LanguageFolders:
            category = scan_language_folders(entry, locations, claims, control);
            break;
        case Method::CacheFolders:
            category = scan_cache_folders(entry, locations, claims, control);
            break;
        case Method::Docker:
            category = scan_docker(options.docker, control.cancel);
            break;
    }
    bool only_when_found = entry.presence == Presence::WhenNonEmpty || entry.presence == Presence::MacOnly;
    if (category && only_when_found && category->size == 0) return std::nullopt;
    return category;
}

void log_totals(const JunkScanResult& result) {
    LOG_INFO(kLogTarget, "Junk scan complete - FINAL TOTALS", {"total_size_bytes", result.total_size},
             {"total_size_gb", gib(result.total_size)}, {"total_files", result.total_files},
             {"category_count", result.categories.size()});
    for (const auto& c : result.categories)
        LOG_INFO(kLogTarget, "Category summary", {"category", c.id}, {"name", c.name}, {"size_bytes", c.size},
                 {"size_gb", gib(c.size)}, {"files", c.file_count}, {"items", c.items.size()});
}

}  // namespace

Result<JunkScanResult> scan_junk_files_sync(const JunkScanOptions& options, const ScanControl& control) {
    auto home = platform::home_dir();
    if (!home) return fail("Could not find home directory");
    LOG_DEBUG(kLogTarget, "Home directory found", {"home_path", platform::lossy_utf8(*home)});

    const auto& entries = catalogue();
    const ScanPlan plan = plan_scan(entries, places_of(*home, options));
    JunkScanResult result;
    result.categories.reserve(entries.size());
    ItemTotals totals;
    for (size_t i = 0; i < entries.size(); ++i) {
        auto category = build_category(entries[i], plan.locations[i], plan.claims, options, control);
        // A stopped walk leaves a category with part of its items: none is shown.
        if (control.stopped()) return fail(std::string(kScanCancelledError));
        if (!category) continue;
        for (const auto& item : category->items) totals.add(item);
        result.categories.push_back(std::move(*category));
    }
    result.total_size = totals.size;
    result.total_files = totals.files;
    // Stable, so categories of equal size keep catalogue order.
    std::ranges::stable_sort(result.categories,
                             [](const JunkCategory& a, const JunkCategory& b) { return a.size > b.size; });
    log_totals(result);
    return result;
}

Reply scan_junk_files_command(const ScanControl& control) {
    return to_reply(scan_junk_files_sync({}, control));
}

}  // namespace pelmora::junk
