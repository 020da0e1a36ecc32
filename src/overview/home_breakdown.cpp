#include "overview/home_breakdown.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>

#include "logging/log.hpp"
#include "overview/disk_info.hpp"
#include "overview/folder_size.hpp"
#include "overview/home_categories.hpp"
#include "overview/user_folders.hpp"
#include "platform/dir_entries.hpp"
#include "platform/home.hpp"
#include "platform/leave_out.hpp"
#include "platform/text.hpp"

namespace pelmora::overview {

void to_json(Json& j, const DiskAnalysis& a) {
    j = Json{
        {"disk_info", a.disk_info}, {"categories", a.categories}, {"top_directories", a.top_directories}};
}

namespace {

struct Components {
    bool absolute = false;
    std::vector<std::string_view> parts;
};

// Path components as the file system sees them: repeated separators and "."
// components name nothing.
Components components_of(std::string_view path) {
    Components c;
    c.absolute = path.starts_with('/');
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        if (!part.empty() && !(part == "." && (c.absolute || !c.parts.empty()))) c.parts.push_back(part);
        i = j + 1;
    }
    return c;
}

// Rows of the location table: the name shown and the place measured. A
// place starting with '/' is absolute, otherwise it is appended to the home
// folder's text with a '/'. A row of a user folder also measures the
// desktop's folder of that kind, shown under its usual name.
struct Location {
    std::string_view name;
    std::string_view place;
    const UserFolderKind* kind;
    std::string_view category;  // of the desktop's folder, which may be named anything
};

constexpr std::array<Location, 9> kLocations{{
    {"Applications", "/Applications", nullptr, {}},
    {"Downloads", "Downloads", &kDownloadsFolder, "Downloads"},
    {"Documents", "Documents", &kDocumentsFolder, "Documents"},
    {"Desktop", "Desktop", &kDesktopFolder, "Desktop"},
    {"Movies", "Movies", &kVideosFolder, "Videos"},
    {"Music", "Music", &kMusicFolder, "Music"},
    {"Pictures", "Pictures", &kPicturesFolder, "Photos"},
    {"Library", "Library", nullptr, {}},
    {"Developer", "Developer", nullptr, {}},
}};

constexpr std::array<std::string_view, 2> kCacheLocations{"Library/Caches", "/Library/Caches"};
constexpr std::array<std::string_view, 3> kLogLocations{"Library/Logs", "/Library/Logs", "/var/log"};
constexpr std::string_view kTrashLocation = ".Trash";

// A place as raw bytes (for measuring) and as text (for the records). The
// home folder's own bytes are kept, so a name that is not valid UTF-8 is
// still measured; only the text shows U+FFFD.
struct Place {
    std::string bytes;
    std::string text;
};

Place place_of(const std::string& home, std::string_view place) {
    if (place.starts_with('/')) return {std::string(place), std::string(place)};
    std::string bytes = home + "/" + std::string(place);
    return {bytes, platform::lossy_utf8(bytes)};
}

// One place to measure for the location table.
struct Row {
    std::string name;
    Place place;
    const HomeCategory* category = nullptr;  // none: classified by its path
};

std::vector<Row> location_rows(const std::string& home) {
    std::vector<Row> rows;
    for (const auto& loc : kLocations) {
        rows.push_back({std::string(loc.name), place_of(home, loc.place)});
        if (!loc.kind) continue;
        std::string desktop = user_folder_places(home, *loc.kind)[1];
        rows.push_back({std::string(loc.kind->xdg_name),
                        {desktop, platform::lossy_utf8(desktop)},
                        &home_category(loc.category)});
    }
    return rows;
}

// Categories in order of creation, so equal sizes come out the same way
// from one run to the next.
class CategoryTotals {
public:
    CategoryBreakdown& find_or_add(const HomeCategory& cat, const std::string& path) {
        for (auto& c : list_)
            if (c.name == cat.name) return c;
        list_.push_back(CategoryBreakdown{std::string(cat.name), 0, 0, std::string(cat.color),
                                          std::string(cat.icon), path});
        return list_.back();
    }
    void add(const HomeCategory& cat, const std::string& path, const FolderSize& size) {
        CategoryBreakdown& c = find_or_add(cat, path);
        c.size += size.bytes;
        c.file_count += size.files;
    }
    void replace(const HomeCategory& cat, const std::string& path, const FolderSize& size) {
        std::erase_if(list_, [&](const CategoryBreakdown& c) { return c.name == cat.name; });
        add(cat, path, size);
    }
    std::vector<CategoryBreakdown> sorted() && {
        std::stable_sort(
            list_.begin(), list_.end(),
            [](const CategoryBreakdown& a, const CategoryBreakdown& b) { return a.size > b.size; });
        return std::move(list_);
    }

private:
    std::vector<CategoryBreakdown> list_;
};

// The size of a place that can be looked up (a link at it followed) and that
// the rules leave in (not even looked up otherwise: it may be a mount that
// hangs). Places measured with one `seen` count a file with several names
// once between them.
std::optional<FolderSize> measure(const Place& place, const ScanControl& control, platform::SeenFiles& seen) {
    if (control.rules && platform::leaves_out_path(*control.rules, place.bytes)) return std::nullopt;
    if (!platform::stat_path(place.bytes, true, platform::StatDetail::None)) return std::nullopt;
    return get_directory_size(place.bytes, control, &seen);
}

}  // namespace

bool path_starts_with(std::string_view path, std::string_view prefix) {
    Components p = components_of(path), q = components_of(prefix);
    if (p.absolute != q.absolute || q.parts.size() > p.parts.size()) return false;
    return std::equal(q.parts.begin(), q.parts.end(), p.parts.begin());
}

// The deepest mount point that leads the path: Linux lists "/" before the
// volumes mounted inside it, so the first match would always be the root
// file system even when the home folder lives on its own partition.
DiskInfo disk_holding(std::string_view path, const std::vector<platform::Volume>& volumes) {
    const platform::Volume* best = nullptr;
    size_t best_depth = 0;
    for (const auto& v : volumes) {
        if (!path_starts_with(path, v.mount_point)) continue;
        const size_t depth = components_of(v.mount_point).parts.size();
        if (!best || depth > best_depth) best = &v, best_depth = depth;
    }
    return best ? disk_info_of(*best) : DiskInfo{"Unknown", "/", 0, 0, 0, 0.0};
}

Result<DiskAnalysis> analyze_home_directory(const CancelToken* cancel, const UserRules* rules) {
    const ScanControl control{.cancel = cancel, .rules = rules};
    LOG_INFO("pelmora_lib", "Analyzing home directory");
    auto home_path = platform::home_dir();
    if (!home_path) return fail("Could not find home directory");
    const std::string home = home_path->native();
    const std::string home_text = platform::lossy_utf8(home);
    LOG_DEBUG("pelmora_lib", fmt::format("Home directory: {}", home_text));

    DiskAnalysis analysis;
    analysis.disk_info = disk_holding(home, platform::list_local_volumes());

    CategoryTotals categories;
    // A folder reached under two names (a link, or the desktop's folder being
    // the macOS one) is measured and listed once.
    std::vector<Row> rows = location_rows(home);
    std::vector<std::string> places;
    for (const Row& row : rows) places.push_back(row.place.bytes);
    // A file with several names counts once among the rows (as `du` counts
    // it given several folders); the Caches, Logs and Trash figures overlap
    // the Library row by design, and each counts its own files once.
    platform::SeenFiles in_rows, in_caches, in_logs, in_trash;
    for (size_t i : distinct_folders(places)) {
        const Row& row = rows[i];
        auto size = measure(row.place, control, in_rows);
        if (!size) continue;
        const HomeCategory& category = row.category ? *row.category : classify_home_path(row.place.text);
        categories.add(category, row.place.text, *size);
        analysis.top_directories.push_back(
            DirectoryInfo{row.place.text, row.name, size->bytes, size->files, true, {}});
    }
    for (auto where : kCacheLocations) {
        Place place = place_of(home, where);
        if (auto size = measure(place, control, in_caches))
            categories.add(caches_category(), place.text, *size);
    }
    for (auto where : kLogLocations) {
        Place place = place_of(home, where);
        if (auto size = measure(place, control, in_logs)) categories.add(logs_category(), place.text, *size);
    }
    Place trash = place_of(home, kTrashLocation);
    if (auto size = measure(trash, control, in_trash))
        categories.replace(trash_category(), trash.text, *size);
    // A stopped measure is a part of a folder: no figure is shown.
    if (cancelled(cancel)) return fail(std::string(kScanCancelledError));

    analysis.categories = std::move(categories).sorted();
    std::stable_sort(analysis.top_directories.begin(), analysis.top_directories.end(),
                     [](const DirectoryInfo& a, const DirectoryInfo& b) { return a.size > b.size; });
    LOG_INFO("pelmora_lib", fmt::format("Home directory analysis complete: {} categories, {} top directories",
                                        analysis.categories.size(), analysis.top_directories.size()));
    return analysis;
}

Reply analyze_home_directory_command(const CancelToken* cancel, const UserRules* rules) {
    return to_reply(analyze_home_directory(cancel, rules));
}

}  // namespace pelmora::overview
