#include "junk/junk_scan.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/saturating.hpp"
#include "junk/catalogue.hpp"
#include "junk/children_scan.hpp"
#include "junk/folder_walks.hpp"
#include "junk/junk_log.hpp"
#include "logging/log.hpp"
#include "platform/home.hpp"
#include "platform/text.hpp"

namespace pelmora::junk {
namespace fs = std::filesystem;

namespace {

// Plain text concatenation, as the catalogue describes its locations: no
// normalisation and no resolving of links. The home folder's own bytes are
// kept, so a home path that is not valid UTF-8 still finds its folders.
std::vector<fs::path> locations_of(const CatalogueEntry& entry, const fs::path& home) {
    std::vector<fs::path> out;
    for (auto suffix : entry.locations) out.emplace_back(home.native() + std::string(suffix));
    return out;
}

// The entry's category when its presence rule lets it into the result.
std::optional<JunkCategory> build_category(const CatalogueEntry& entry, const fs::path& home,
                                           const JunkScanOptions& options) {
    auto locations = locations_of(entry, home);
    std::optional<JunkCategory> category;
    switch (entry.method) {
        case Method::Children:
            category = scan_junk_category(entry, locations);
            break;
        case Method::LanguageFolders:
            category = scan_language_folders(entry, locations);
            break;
        case Method::CacheFolders:
            category = scan_cache_folders(entry, locations);
            break;
        case Method::Docker:
            category = scan_docker(options.docker);
            break;
    }
    if (category && entry.presence == Presence::WhenNonEmpty && category->size == 0) return std::nullopt;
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

Result<JunkScanResult> scan_junk_files_sync(const JunkScanOptions& options) {
    auto home = platform::home_dir();
    if (!home) return fail("Could not find home directory");
    LOG_DEBUG(kLogTarget, "Home directory found", {"home_path", platform::lossy_utf8(*home)});

    JunkScanResult result;
    for (const auto& entry : catalogue()) {
        auto category = build_category(entry, *home, options);
        if (!category) continue;
        result.total_size = saturating_add(result.total_size, category->size);
        result.total_files = saturating_add(result.total_files, category->file_count);
        result.categories.push_back(std::move(*category));
    }
    // Stable, so categories of equal size keep catalogue order.
    std::ranges::stable_sort(result.categories,
                             [](const JunkCategory& a, const JunkCategory& b) { return a.size > b.size; });
    log_totals(result);
    return result;
}

Reply scan_junk_files_command() {
    return to_reply(scan_junk_files_sync());
}

}  // namespace pelmora::junk
