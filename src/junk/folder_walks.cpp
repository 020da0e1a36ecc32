#include "junk/folder_walks.hpp"

#include <fmt/format.h>

#include <functional>
#include <string>

#include "junk/category.hpp"
#include "junk/junk_log.hpp"
#include "junk/path_checks.hpp"
#include "logging/log.hpp"
#include "overview/folder_size.hpp"
#include "platform/text.hpp"

namespace pelmora::junk {
namespace fs = std::filesystem;

namespace {

// Visits the entries below `root` (depth 1 = its direct entries) down to
// `max_depth`, never following links into folders and passing over what
// cannot be read. `visit` answers whether to descend into the entry.
// TEMPORARY until the shared directory walker lands.
void walk(const fs::path& root, int max_depth, const std::function<bool(const fs::path&, int)>& visit) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        int depth = it.depth() + 1;
        bool descend = visit(it->path(), depth);
        if (!descend || depth >= max_depth) it.disable_recursion_pending();
    }
}

std::string parent_name(const fs::path& path, std::string_view fallback) {
    auto parent = path.parent_path().filename();
    return parent.empty() ? std::string(fallback) : platform::lossy_utf8(parent);
}

bool is_cache_name(const fs::path& path) {
    std::string lower = platform::to_lower_unicode(platform::lossy_utf8(path.filename()));
    for (auto name : kCacheFolderNames)
        if (lower == name) return true;
    return false;
}

}  // namespace

JunkCategory scan_language_folders(const CatalogueEntry& entry, const std::vector<fs::path>& roots) {
    std::vector<JunkItem> items;
    for (const auto& root : roots) {
        walk(root, kLanguageMaxDepth, [&](const fs::path& path, int) {
            auto name = platform::lossy_utf8(path.filename());
            if (!is_removable_language_folder(name) || !is_folder(path)) return true;
            auto measured = overview::get_directory_size(path);
            if (measured.bytes == 0) return true;
            items.push_back({.path = platform::lossy_utf8(path),
                             .name = fmt::format("{} ({})", parent_name(path, "App"), name),
                             .size = measured.bytes,
                             .file_count = measured.files,
                             .is_directory = true,
                             .item_type = std::string(entry.id)});
            return false;  // a listed folder's bytes are counted once
        });
    }
    sort_largest_first(items);
    return make_category(entry, std::move(items));
}

JunkCategory scan_cache_folders(const CatalogueEntry& entry, const std::vector<fs::path>& roots) {
    std::vector<JunkItem> items;
    for (const auto& root : roots) {
        if (!metadata_readable(root)) return make_category(entry, {});
        walk(root, kCacheMaxDepth, [&](const fs::path& path, int depth) {
            std::string text = platform::lossy_utf8(path);
            if (text.find(kOwnSupportFolderText) != std::string::npos) return false;
            if (depth < kCacheMinDepth) return true;
            if (!is_cache_name(path) || text.find(kCacheExcludedText) != std::string::npos ||
                !is_folder(path))
                return true;
            auto measured = overview::get_directory_size(path);
            if (measured.bytes <= kCacheListedAbove) return true;
            std::string app = parent_name(path, "Unknown App");
            LOG_DEBUG(kLogTarget, "Found app support cache", {"app", app}, {"path", text},
                      {"size_bytes", measured.bytes}, {"size_mb", mib(measured.bytes)},
                      {"files", measured.files});
            items.push_back({.path = text,
                             .name = fmt::format("{} Cache", app),
                             .size = measured.bytes,
                             .file_count = measured.files,
                             .is_directory = true,
                             .item_type = std::string(entry.id)});
            return false;  // a listed folder's bytes are counted once
        });
    }
    sort_largest_first(items);
    auto category = make_category(entry, std::move(items));
    LOG_INFO(kLogTarget, "Application Support caches scan complete", {"total_size_bytes", category.size},
             {"total_size_gb", gib(category.size)}, {"file_count", category.file_count},
             {"item_count", category.items.size()});
    return category;
}

}  // namespace pelmora::junk
