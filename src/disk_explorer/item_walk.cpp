#include "disk_explorer/item_walk.hpp"

#include "disk_explorer/path_text.hpp"

namespace pelmora::disk_explorer {
namespace {

using platform::EntryType;
using platform::WalkEntry;

// Files between reports of the current position inside one folder run.
constexpr uint32_t kFilesPerPositionReport = 2048;

}  // namespace

bool MeasureVisitor::skipped(const WalkEntry& e) const {
    return !rules_.skip_prefix.empty() && e.path.starts_with(rules_.skip_prefix);
}

bool MeasureVisitor::enter(const WalkEntry& dir) const {
    return !skipped(dir) && !rules_.excludes(dir.path);
}

bool MeasureVisitor::want(const WalkEntry& e) const {
    if (e.type == EntryType::Symlink || e.type == EntryType::Other) return false;
    return rules_.skip_prefix.empty() || !e.path.starts_with(rules_.skip_prefix);
}

void MeasureVisitor::file(Acc& acc, const WalkEntry& e) const {
    // Excluded folders show without their size; other folders refused by
    // enter(), links and special files add nothing.
    if (e.type == EntryType::Directory && !skipped(e) && rules_.excludes(e.path))
        return add_excluded_entry(acc, rules_, e.name, e.depth);
    if (e.type != EntryType::Regular || !e.stat || skipped(e)) return;
    add_measured_entry(acc, rules_, e.name, e.stat->allocated_bytes(), EntryKind::File, e.depth, {}, {});
    thread_local uint32_t files_since_report = 0;
    if (tracker_ && ++files_since_report >= kFilesPerPositionReport) {
        files_since_report = 0;
        tracker_->add(ScanCounts{}, e.path);
    }
}

bool MeasureVisitor::inside_bundle(std::string_view path) const {
    if (root_is_bundle_) return true;
    return path.size() > root_len_ && path.substr(root_len_).find(".app/") != std::string_view::npos;
}

void MeasureVisitor::child(Acc& acc, Acc&& sub, const WalkEntry& dir, bool) const {
    const EntryKind kind = is_bundle_name(dir.name) ? EntryKind::Bundle : EntryKind::Folder;
    const uint64_t size = sub.size;
    if (tracker_ && kind == EntryKind::Folder && size >= rules_.threshold && dir.depth <= rules_.max_depth &&
        !inside_bundle(dir.path))
        tracker_->add(own_counts(sub, dir.depth, rules_), dir.path);
    FolderKey key;
    if (dir.stat) key = {dir.stat->dev, dir.stat->ino};
    add_measured_entry(acc, rules_, dir.name, size, kind, dir.depth, key, std::move(sub));
}

ItemNode scan_top_level_item(const std::string& path, const TreeRules& rules, VisitedFolders* visited,
                             platform::SeenFiles& seen, ProgressTracker& tracker, const CancelToken* cancel) {
    // Not even looked up: an excluded folder may be a mount that hangs.
    if (rules.excludes(path)) return excluded_item_node(path);
    // Looked up through a link, measured without following it: a top-level
    // link yields nothing.
    if (!platform::stat_path(path, true)) return {};
    auto own = platform::stat_path(path, false);
    if (!own) return {};
    if (own->type == EntryType::Regular) {
        if (!seen.first_sight(*own)) return {};
        ItemNode item = file_item_node(path, own->allocated_bytes(), rules);
        tracker.settle_item(item.counts);
        return item;
    }
    if (own->type != EntryType::Directory) return {};
    if (visited && !visited->insert(FolderKey{own->dev, own->ino}).second) return {};

    tracker.update_folder(path);
    auto last = last_component(path);
    const bool bundle = last && is_bundle_name(*last);
    platform::WalkOptions options;
    options.follow_root_link = false;
    options.file_stat = platform::StatDetail::Basic;
    // Folder identities matter only where folders reached twice are looked for.
    options.dir_stat = visited ? platform::StatDetail::Basic : platform::StatDetail::None;
    options.parallel = true;
    options.skipped_mounts = &rules.skipped_mounts;
    options.seen_files = &seen;
    options.cancel = cancel;
    options.unreadable = rules.unreadable;
    auto walked = platform::walk_tree(path, options, MeasureVisitor(rules, path, bundle, &tracker));

    ItemNode item;
    if (bundle) {
        item = bundle_item_node(path, walked.acc.size, rules);
    } else {
        // A folder that could not be opened has nothing; one whose listing
        // broke off part way shows what was read.
        const bool unopened = walked.root == platform::WalkRoot::Unlistable && walked.acc.size == 0 &&
                              walked.acc.small_files + walked.acc.small_folders == 0 &&
                              walked.acc.large.empty();
        item = folder_item_node(path, walked.acc, walked.root != platform::WalkRoot::Missing && !unopened,
                                rules, visited);
    }
    tracker.settle_item(item.counts);
    return item;
}

}  // namespace pelmora::disk_explorer
