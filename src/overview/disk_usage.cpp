#include "overview/disk_usage.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "logging/log.hpp"
#include "overview/directory_scan.hpp"
#include "overview/unreadable_fields.hpp"
#include "platform/dir_walk.hpp"
#include "platform/leave_out.hpp"
#include "platform/mounts.hpp"
#include "platform/seen_files.hpp"
#include "platform/text.hpp"

namespace pelmora::overview {
namespace {

using platform::EntryType;
using platform::WalkEntry;

// One folder's fold: its totals and, within the depth listed, its entries.
struct Measured {
    uint64_t bytes = 0;
    uint64_t files = 0;
    std::vector<DirectoryInfo> entries;
};

void sort_largest_first(std::vector<DirectoryInfo>& entries) {
    std::ranges::stable_sort(entries, std::ranges::greater{}, &DirectoryInfo::size);
}

DirectoryInfo record(const WalkEntry& e, uint64_t bytes, uint64_t files, bool is_dir) {
    return DirectoryInfo{
        platform::lossy_utf8(e.path), platform::lossy_utf8(e.name), bytes, files, is_dir, {}};
}

struct UsageVisitor {
    using Acc = Measured;
    uint32_t depth;

    bool want(const WalkEntry& e) const { return e.type == EntryType::Regular; }
    void file(Acc& acc, const WalkEntry& e) const {
        if (e.type != EntryType::Regular || !e.stat) return;
        acc.bytes += e.stat->size;
        acc.files += 1;
        if (e.depth <= depth) acc.entries.push_back(record(e, e.stat->size, 1, false));
    }
    void child(Acc& acc, Acc&& sub, const WalkEntry& dir, bool) const {
        acc.bytes += sub.bytes;
        acc.files += sub.files;
        if (dir.depth > depth) return;
        DirectoryInfo folder = record(dir, sub.bytes, sub.files, true);
        sort_largest_first(sub.entries);
        folder.children = std::move(sub.entries);
        acc.entries.push_back(std::move(folder));
    }
    void merge(Acc& acc, Acc&& later) const {
        acc.bytes += later.bytes;
        acc.files += later.files;
        acc.entries.insert(acc.entries.end(), std::make_move_iterator(later.entries.begin()),
                           std::make_move_iterator(later.entries.end()));
    }
};

}  // namespace

Result<DirectoryInfo> measure_usage(const UsageQuery& query, const CancelToken* cancel,
                                    UnreadableFolders* unreadable, const UserRules* rules) {
    const std::filesystem::path path(query.path);
    const platform::NonDiskMounts left_out =
        platform::mounts_left_out(platform::read_mount_table(), path, query.one_file_system);
    platform::SeenFiles seen;
    platform::WalkOptions options;
    options.follow_root_link = true;
    options.file_stat = platform::StatDetail::Basic;
    options.skipped_mounts = &left_out;
    options.seen_files = &seen;
    options.cancel = cancel;
    options.unreadable = unreadable;
    options.leave_out = rules;
    // Entries below the listed depth are walked all the same: their bytes make
    // the listed folders' sizes.
    auto walked = platform::walk_tree(path, options, UsageVisitor{query.depth});
    if (cancelled(cancel)) return fail(std::string(kScanCancelledError));
    if (walked.root == platform::WalkRoot::Missing && rules && platform::leaves_out_path(*rules, query.path))
        return fail(fmt::format("{} is excluded by your rules", query.path));
    if (walked.root == platform::WalkRoot::Missing)
        return fail(fmt::format("Path does not exist: {}", query.path));

    DirectoryInfo root{platform::lossy_utf8(path),
                       display_name(path),
                       walked.acc.bytes,
                       walked.acc.files,
                       walked.root != platform::WalkRoot::File,
                       {}};
    if (root.is_dir) {
        root.children = std::move(walked.acc.entries);
        sort_largest_first(root.children);
    }
    return root;
}

Reply disk_usage_command(const UsageQuery& query, const CancelToken* cancel, const UserRules* rules) {
    LOG_INFO("pelmora_lib", fmt::format("Measuring disk usage: {} (depth: {}, one file system: {})",
                                        query.path, query.depth, query.one_file_system));
    UnreadableFolders unreadable;
    auto measured = measure_usage(query, cancel, &unreadable, rules);
    if (!measured) {
        if (!cancelled(cancel)) LOG_WARN("pelmora_lib", measured.error());
        return fail(measured.error());
    }
    LOG_INFO("pelmora_lib", fmt::format("Disk usage measured: {} ({} bytes, {} files)", measured->name,
                                        measured->size, measured->file_count));
    Json answer(*measured);
    add_unreadable_fields(answer, unreadable.summary());
    return answer;
}

}  // namespace pelmora::overview
