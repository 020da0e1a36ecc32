#include "duplicates/duplicate_scan.hpp"

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "duplicates/identical_content.hpp"
#include "large_files/chosen_roots.hpp"
#include "large_files/date_text.hpp"
#include "large_files/file_icon.hpp"
#include "large_files/file_name.hpp"
#include "large_files/pruned_walk.hpp"
#include "logging/log.hpp"
#include "overview/format_bytes.hpp"
#include "overview/user_folders.hpp"
#include "platform/dir_entries.hpp"
#include "platform/home.hpp"
#include "platform/leave_out.hpp"
#include "platform/text.hpp"

namespace pelmora::duplicates {

namespace {

// Threads walking at once, at least.
constexpr int kWalkersAtLeast = 8;

using overview::format_bytes;

constexpr std::array kRootKinds{overview::kDownloadsFolder, overview::kDocumentsFolder,
                                overview::kDesktopFolder,   overview::kPicturesFolder,
                                overview::kVideosFolder,    overview::kMusicFolder};
// Whole names below the walk's root: "me.github.io" holds files like any other folder.
constexpr std::array<std::string_view, 3> kPrunedNames{".git", "node_modules", ".npm"};

bool pruned_below_root(const platform::WalkEntry& e) {
    return e.depth > 0 && large_files::is_any_of(e.name, kPrunedNames);
}

bool pruned(const platform::WalkEntry& e) {
    return e.name.starts_with('.') || pruned_below_root(e);
}

// A folder the user named is walked whatever its own name.
bool pruned_below_chosen_root(const platform::WalkEntry& e) {
    return (e.depth > 0 && e.name.starts_with('.')) || pruned_below_root(e);
}

// Each user folder under its macOS name, then the desktop's folder of the
// same kind; a folder reached under two names is walked once.
std::vector<std::string> user_folder_roots(const std::string& home) {
    std::vector<std::string> places;
    for (const auto& kind : kRootKinds)
        for (std::string& place : overview::user_folder_places(home, kind))
            places.push_back(std::move(place));
    std::vector<std::string> roots;
    for (size_t i : overview::distinct_folders(places)) roots.push_back(std::move(places[i]));
    return roots;
}

// Candidates of every root, roots in order, each in walk order. A root that
// is a link to a folder no other root reaches is walked, but its paths rank
// behind other paths of the same files.
std::vector<Candidate> find_candidates(const std::vector<std::string>& roots, bool chosen, uint64_t threshold,
                                       const ScanControl& control) {
    const auto skip = chosen ? pruned_below_chosen_root : pruned;
    std::vector<Candidate> all;
    for (const std::string& root_path : roots) {
        auto own = platform::stat_path(root_path, false, platform::StatDetail::None);
        bool root_is_link = own && own->type == platform::EntryType::Symlink;
        auto found = large_files::collect_files<Candidate>(
            root_path, skip,
            [&](const platform::WalkEntry& e) {
                control.file_seen(e.path);
                std::optional<Candidate> hit;
                if (e.stat->size >= threshold) {
                    hit = Candidate{.path = std::string(e.path),
                                    .size = e.stat->size,
                                    .device = e.stat->dev,
                                    .inode = e.stat->ino,
                                    .mtime_ns = e.stat->mtime_ns,
                                    .ctime_ns = e.stat->ctime_ns,
                                    .atime = e.stat->atime,
                                    .btime = e.stat->btime,
                                    .is_link = e.type == platform::EntryType::Symlink,
                                    .under_link = root_is_link};
                }
                return hit;
            },
            large_files::FileLinks::Listed, control.cancel, control.unreadable, control.rules,
            // Birth times too: a file settled from the fingerprint store is never looked at again.
            platform::StatDetail::WithBirth);
        if (all.empty()) {
            all = std::move(found);
        } else {
            all.insert(all.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
        }
    }
    return all;
}

DuplicateGroup group_of(const IdenticalSet& set, const std::vector<Candidate>& candidates) {
    // Least recently accessed first (as the files were before the scan read
    // them); equal times keep discovery order.
    std::vector<const IdenticalMember*> members;
    for (const IdenticalMember& m : set.members) members.push_back(&m);
    std::ranges::stable_sort(
        members, {}, [](const IdenticalMember* m) { return large_files::epoch_seconds(m->facts.atime); });

    DuplicateGroup group;
    group.hash = to_hex(set.digest);
    group.id = group.hash.substr(0, 16);
    group.size = set.members.front().facts.size;
    group.size_formatted = format_bytes(group.size);
    for (const IdenticalMember* m : members) {
        std::filesystem::path path(candidates[m->candidate].path);
        DuplicateFile file;
        file.path = platform::lossy_utf8(path);
        file.name = large_files::display_name(path);
        file.size = group.size;
        file.size_formatted = group.size_formatted;
        file.created_timestamp = large_files::epoch_seconds(m->facts.btime);
        file.created = large_files::date_text(file.created_timestamp);
        file.icon = large_files::get_file_icon(path, large_files::PathIs::File);
        group.files.push_back(std::move(file));
    }
    group.file_count = group.files.size();
    group.wasted_space = group.size * (group.file_count - 1);
    group.wasted_space_formatted = format_bytes(group.wasted_space);
    group.preview_name = group.files.front().name;
    return group;
}

Result<std::vector<std::string>> roots_of(const DuplicateQuery& query) {
    if (!query.roots.empty()) return large_files::existing_roots(query.roots);
    auto home = platform::home_dir();
    if (!home) return fail("Could not find home directory");
    return user_folder_roots(home->native());
}

// Reference folders are compared even where no root reaches them: their
// copies are what makes a stray copy elsewhere safe to delete.
void add_reference_roots(std::vector<std::string>& roots, const UserRules* rules) {
    if (!rules) return;
    // Shorter first, so a folder inside another reference folder is reached through it.
    std::vector<std::string> folders = rules->reference_folders;
    std::ranges::stable_sort(folders, {}, &std::string::size);
    std::vector<std::string> extra;
    for (const std::string& folder : folders) {
        auto reached = [&](const std::string& root) { return platform::at_or_below(folder, root); };
        // One that is missing (a drive not plugged in) is passed over.
        if (std::ranges::none_of(roots, reached) && std::ranges::none_of(extra, reached) &&
            large_files::existing_roots({folder}))
            extra.push_back(folder);
    }
    roots.insert(roots.end(), extra.begin(), extra.end());
}

// Marks the copies kept by the user's rules, and drops a group whose every
// copy is kept: it offers nothing to delete.
void apply_reference_folders(std::vector<DuplicateGroup>& groups, const UserRules* rules) {
    if (!rules || rules->reference_folders.empty()) return;
    std::erase_if(groups, [&](DuplicateGroup& group) {
        bool outside = false;
        for (DuplicateFile& file : group.files) {
            file.in_reference_folder = platform::in_reference_folder(*rules, file.path);
            outside = outside || !file.in_reference_folder;
        }
        return !outside;
    });
}

}  // namespace

uint64_t kibibytes_to_bytes(uint64_t min_size_kb) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    return min_size_kb > (kMax >> 10) ? kMax : min_size_kb << 10;
}

Result<DuplicateScanResult> scan_duplicate_files_sync(uint64_t min_size_kb, const ScanControl& control) {
    DuplicateQuery query{.min_bytes = kibibytes_to_bytes(min_size_kb), .roots = {}};
    return scan_duplicate_files_sync(query, control);
}

Result<DuplicateScanResult> scan_duplicate_files_sync(const DuplicateQuery& query,
                                                      const ScanControl& control) {
    auto roots = roots_of(query);
    if (!roots) return fail(roots.error());
    add_reference_roots(*roots, control.rules);
    // Folders not yet in memory keep the walk waiting on the disk far more
    // than computing: more listings in flight than cores keep the disk busy.
    const int walkers = std::max(kWalkersAtLeast, tbb::info::default_concurrency());
    tbb::global_control allow(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(walkers));
    StoredPrints prints(query.fingerprints);
    std::vector<Candidate> candidates;
    tbb::task_arena(walkers).execute(
        [&] { candidates = find_candidates(*roots, !query.roots.empty(), query.min_bytes, control); });
    std::vector<IdenticalSet> sets;
    if (!control.stopped()) sets = find_identical_content(candidates, control, nullptr, prints.ledger());
    if (control.stopped()) return fail(std::string(kScanCancelledError));
    prints.finish();

    DuplicateScanResult result;
    result.groups.resize(sets.size());
    tbb::parallel_for(size_t{0}, sets.size(),
                      [&](size_t s) { result.groups[s] = group_of(sets[s], candidates); });
    apply_reference_folders(result.groups, control.rules);
    for (const DuplicateGroup& group : result.groups) {
        result.total_duplicates += group.file_count;
        result.total_wasted_space += group.wasted_space;
    }
    std::ranges::stable_sort(result.groups, std::ranges::greater{}, &DuplicateGroup::wasted_space);
    result.total_groups = result.groups.size();
    result.files_read = prints.files_read();
    result.files_from_store = prints.files_from_store();
    LOG_INFO("pelmora_lib::duplicates", "Duplicate scan complete", {"groups", result.total_groups},
             {"duplicates", result.total_duplicates}, {"wasted_space_bytes", result.total_wasted_space});
    return result;
}

Reply clear_fingerprints_command() {
    auto path = store::cache_database_path();
    if (!path) return fail("Could not find home directory");
    if (auto failed = store::clear_fingerprints(*path)) return fail(*failed);
    return Json(nullptr);
}

Reply scan_duplicate_files_command(const DuplicateQuery& query, const ScanControl& control) {
    return to_reply(scan_duplicate_files_sync(query, control));
}

}  // namespace pelmora::duplicates
