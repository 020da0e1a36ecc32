#pragma once
// The rules that shape the explorer's tree, and the measured tree they apply to.
//
// A walk folds every folder bottom-up into a MeasuredFolder: its allocated
// size, its small entries (below the threshold) summed, and its large entries
// kept in listing order with their own measured contents. Everything the
// rules need survives the fold, nothing more: memory grows with the number of
// large entries, not with the number of files.
//
// build_item_node() then gives a top-level item's node and the counts of a
// walk that measures each folder before deciding to expand it: folders beyond
// the depth limit and folders reached a second time become leaves of their
// measured size, application bundles are single items, small entries become
// one "small items" node per folder.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/unreadable_folders.hpp"
#include "base/user_rules.hpp"
#include "disk_explorer/progress_tracker.hpp"
#include "disk_explorer/records.hpp"
#include "platform/mounts.hpp"

namespace pelmora::disk_explorer {

struct TreeRules {
    uint64_t threshold = 1;  // bytes; at least 1
    uint32_t max_depth = 8;
    // A folder reached a second time (same device and inode) is not expanded
    // again: the whole-disk walk, where mounts can show a folder twice.
    bool dedup_folders = false;
    // Entries whose path starts with this text are left out entirely.
    std::string skip_prefix;
    // Mount points left out entirely: virtual, network and other non-disk
    // file systems, and in the whole-disk modes every other file system.
    platform::NonDiskMounts skipped_mounts;
    // Where folders that could not be read are counted; null: not counted.
    UnreadableFolders* unreadable = nullptr;
    // What the user's rules exclude: folders shown but never entered, files
    // measured as any other; both marked excluded. Null: nothing excluded.
    const UserRules* user_rules = nullptr;

    bool excludes(std::string_view path) const;
};

// Excluded: a folder the user's rules keep the walk out of (size unknown).
enum class EntryKind : uint8_t { File, Folder, Bundle, Excluded };

struct MeasuredEntry;

struct MeasuredFolder {
    uint64_t size = 0;  // allocated bytes of everything below
    uint64_t small_total = 0;
    uint64_t small_files = 0;
    uint64_t small_folders = 0;
    std::vector<MeasuredEntry> large;  // entries of at least the threshold, in listing order
};

struct MeasuredEntry {
    std::string name;  // raw bytes
    uint64_t size = 0;
    EntryKind kind = EntryKind::File;
    uint64_t dev = 0;
    uint64_t ino = 0;
    // A folder's contents, kept only where the depth limit lets them show.
    std::unique_ptr<MeasuredFolder> contents;
};

struct FolderKey {
    uint64_t dev = 0;
    uint64_t ino = 0;
    friend bool operator==(const FolderKey&, const FolderKey&) = default;
};
struct FolderKeyHash {
    size_t operator()(const FolderKey& k) const {
        return std::hash<uint64_t>()(k.dev * 0x9E3779B97F4A7C15ull ^ k.ino);
    }
};
// The folders expanded so far in one scan (whole-disk mode).
using VisitedFolders = std::unordered_set<FolderKey, FolderKeyHash>;

inline bool is_bundle_name(std::string_view name) {
    return name.ends_with(".app");
}

// Adds one entry of `folder` (at `depth`, the entry's own depth) to the fold.
void add_measured_entry(MeasuredFolder& folder, const TreeRules& rules, std::string_view name, uint64_t size,
                        EntryKind kind, uint32_t depth, FolderKey key, MeasuredFolder&& contents);
// Adds an excluded folder of `folder` (at `depth`), shown where it can be.
void add_excluded_entry(MeasuredFolder& folder, const TreeRules& rules, std::string_view name,
                        uint32_t depth);
// Appends a later run of the same folder's entries.
void merge_measured(MeasuredFolder& earlier, MeasuredFolder&& later);

// What expanding `folder` (at `depth`) counts for itself: the folder, its
// small entries, and its large files and bundles within the depth limit.
// Large subfolders count on their own when they are expanded.
ScanCounts own_counts(const MeasuredFolder& folder, uint32_t depth, const TreeRules& rules);

struct ItemNode {
    std::optional<TreemapNode> node;
    ScanCounts counts;  // what the item counted, itself included
};

// A top-level folder item, already walked into `measured`. `listed` is false
// when the folder could not be listed at all.
ItemNode folder_item_node(std::string_view path, const MeasuredFolder& measured, bool listed,
                          const TreeRules& rules, VisitedFolders* visited);
// A top-level application bundle item of the given measured size.
ItemNode bundle_item_node(std::string_view path, uint64_t size, const TreeRules& rules);
// A top-level folder item that the user's rules exclude.
ItemNode excluded_item_node(std::string_view path);
// A top-level item that is a regular file.
ItemNode file_item_node(std::string_view path, uint64_t size, const TreeRules& rules);

}  // namespace pelmora::disk_explorer
