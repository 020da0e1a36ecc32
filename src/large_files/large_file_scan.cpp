#include "large_files/large_file_scan.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "large_files/chosen_roots.hpp"
#include "large_files/date_text.hpp"
#include "large_files/file_icon.hpp"
#include "large_files/file_name.hpp"
#include "large_files/file_type.hpp"
#include "large_files/pruned_walk.hpp"
#include "logging/log.hpp"
#include "overview/format_bytes.hpp"
#include "overview/home_breakdown.hpp"
#include "overview/user_folders.hpp"
#include "platform/dir_entries.hpp"
#include "platform/home.hpp"
#include "platform/seen_files.hpp"
#include "platform/text.hpp"

namespace pelmora::large_files {

namespace {

// Whole names below the walk's root: "Library Backups", "My.Trash.Talk" or
// "me.github.io" hold files like any other folder, and a root the user named
// (~/Library) is walked whatever it is called.
constexpr std::array<std::string_view, 6> kPrunedNames{".Trash", "Library",      ".npm",
                                                       ".cargo", "node_modules", ".git"};

bool pruned(const platform::WalkEntry& e) {
    return e.depth > 0 && (e.name.starts_with('.') || is_any_of(e.name, kPrunedNames));
}

// What the walk keeps of a listed file; the record is built after sorting.
struct Found {
    std::string path;
    uint64_t size = 0;
    std::optional<int64_t> accessed;
    std::optional<int64_t> modified;
    uint64_t dev = 0;
    uint64_t ino = 0;
    bool several_names = false;
    bool under_link = false;  // its root is a link to a folder
};

// A file with several names is listed once, under the name the duplicate
// scan would show: the first found that no link leads to, else the first
// found. The others are dropped; the list keeps walk order.
void keep_one_name_per_file(std::vector<Found>& found) {
    std::unordered_map<platform::FileId, size_t, platform::FileIdHash>
        shown;  // file -> position of the name listed
    std::vector<bool> dropped(found.size(), false);
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i].several_names) continue;
        auto [at, first] = shown.try_emplace(platform::FileId{found[i].dev, found[i].ino}, i);
        if (first) continue;
        if (found[at->second].under_link && !found[i].under_link) {
            dropped[at->second] = true;
            at->second = i;
        } else {
            dropped[i] = true;
        }
    }
    size_t i = 0;
    std::erase_if(found, [&](const Found&) { return dropped[i++]; });
}

// The user folders the home walk never reaches: those of the desktop (or a
// macOS-named link) that lead out of the home folder. One lying inside
// another is walked as part of it; one holding the home folder is no user
// folder at all.
std::vector<std::string> roots_outside(const std::filesystem::path& home) {
    std::vector<std::string> places;
    for (const auto& kind : overview::kUserFolderKinds)
        for (std::string& place : overview::user_folder_places(home.native(), kind))
            places.push_back(std::move(place));
    std::error_code ec;
    std::filesystem::path real_home = std::filesystem::canonical(home, ec);
    if (ec) real_home = home;

    struct Root {
        std::string path;
        std::string real;
    };
    std::vector<Root> outside;
    for (size_t i : overview::distinct_folders(places)) {
        std::filesystem::path real = std::filesystem::canonical(places[i], ec);
        if (ec) continue;
        if (overview::path_starts_with(real.native(), real_home.native()) ||
            overview::path_starts_with(real_home.native(), real.native()))
            continue;
        outside.push_back({std::move(places[i]), real.native()});
    }
    std::vector<std::string> roots;
    for (const Root& r : outside) {
        bool inside_another = std::ranges::any_of(outside, [&](const Root& other) {
            return &other != &r && overview::path_starts_with(r.real, other.real);
        });
        if (!inside_another) roots.push_back(r.path);
    }
    return roots;
}

LargeFile record_of(Found&& found) {
    std::filesystem::path path(std::move(found.path));
    LargeFile file;
    file.path = platform::lossy_utf8(path);
    file.name = display_name(path);
    file.size = found.size;
    file.size_formatted = overview::format_bytes(found.size);
    file.last_accessed = date_text_or_unknown(found.accessed);
    file.last_modified = date_text_or_unknown(found.modified);
    file.file_type = file_type(path, false);
    file.icon = get_file_icon(path, PathIs::File);
    return file;
}

// The folders a query walks, in order: its own, or the home folder and the
// user folders that lie outside it.
Result<std::vector<std::string>> roots_of(const LargeFileQuery& query) {
    if (!query.roots.empty()) return existing_roots(query.roots);
    auto home = platform::home_dir();
    if (!home) return fail("Could not find home directory");
    std::vector<std::string> roots{home->native()};
    for (std::string& root : roots_outside(*home)) roots.push_back(std::move(root));
    return roots;
}

}  // namespace

uint64_t mebibytes_to_bytes(uint64_t min_size_mb) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    return min_size_mb > (kMax >> 20) ? kMax : min_size_mb << 20;
}

Result<LargeFilesResult> scan_large_files_sync(uint64_t min_size_mb, const ScanControl& control) {
    return scan_large_files_sync(LargeFileQuery{.min_bytes = mebibytes_to_bytes(min_size_mb), .roots = {}},
                                 control);
}

Result<LargeFilesResult> scan_large_files_sync(const LargeFileQuery& query, const ScanControl& control) {
    auto roots = roots_of(query);
    if (!roots) return fail(roots.error());
    const uint64_t threshold = query.min_bytes;

    std::vector<Found> found;
    for (const std::string& root : *roots) {
        auto own = platform::stat_path(root, false, platform::StatDetail::None);
        const bool root_is_link = own && own->type == platform::EntryType::Symlink;
        // A link frees a few bytes when deleted, never a large file's worth.
        auto pick = [&](const platform::WalkEntry& e) {
            control.file_seen(e.path);
            std::optional<Found> hit;
            if (e.stat->size >= threshold)
                hit = Found{std::string(e.path), e.stat->size, e.stat->atime,     e.stat->mtime,
                            e.stat->dev,         e.stat->ino,  e.stat->nlink > 1, root_is_link};
            return hit;
        };
        std::vector<Found> more = collect_files<Found>(root, pruned, pick, FileLinks::LeftOut, control.cancel,
                                                       control.unreadable, control.rules);
        found.insert(found.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    if (control.stopped()) return fail(std::string(kScanCancelledError));
    keep_one_name_per_file(found);
    std::ranges::stable_sort(found, std::ranges::greater{}, &Found::size);

    LargeFilesResult result;
    result.files.reserve(found.size());
    for (Found& f : found) {
        result.total_size += f.size;
        result.files.push_back(record_of(std::move(f)));
    }
    result.total_count = result.files.size();
    LOG_INFO("pelmora_lib::large_files", "Large files scan complete", {"files_found", result.total_count},
             {"total_size_bytes", result.total_size});
    return result;
}

Reply scan_large_files_command(const LargeFileQuery& query, const ScanControl& control) {
    return to_reply(scan_large_files_sync(query, control));
}

}  // namespace pelmora::large_files
