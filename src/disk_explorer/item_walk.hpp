#pragma once
// Walks one top-level item of an explorer scan with the shared directory
// walker and turns it into the item's node and counts.
#include <string>
#include <string_view>

#include "disk_explorer/progress_tracker.hpp"
#include "disk_explorer/tree_rules.hpp"
#include "platform/dir_walk.hpp"
#include "platform/seen_files.hpp"

namespace pelmora::disk_explorer {

// Folds a walk into MeasuredFolder results. While the walk runs it feeds the
// tracker with the counts of every large folder it finishes (a folder that
// will be expanded), so the figures grow during long items.
class MeasureVisitor {
public:
    using Acc = MeasuredFolder;

    MeasureVisitor(const TreeRules& rules, std::string_view root_path, bool root_is_bundle,
                   ProgressTracker* tracker)
        : rules_(rules), root_len_(root_path.size()), root_is_bundle_(root_is_bundle), tracker_(tracker) {}

    bool enter(const platform::WalkEntry& dir) const;
    bool want(const platform::WalkEntry& e) const;
    void file(Acc& acc, const platform::WalkEntry& e) const;
    void child(Acc& acc, Acc&& sub, const platform::WalkEntry& dir, bool listed) const;
    void merge(Acc& earlier, Acc&& later) const { merge_measured(earlier, std::move(later)); }

private:
    bool skipped(const platform::WalkEntry& e) const;
    bool inside_bundle(std::string_view path) const;

    const TreeRules& rules_;
    size_t root_len_;
    bool root_is_bundle_;
    ProgressTracker* tracker_;
};

// Scans the top-level item at `path`: looked up following a link at the path
// itself, then measured without following any link. A file already in `seen`
// (another name of it, measured in this item or an earlier one) adds nothing.
// Settles the tracker's counts for the item; the caller reports the item's
// start and completion. A cancelled `cancel` ends the walk early with a
// partial item.
ItemNode scan_top_level_item(const std::string& path, const TreeRules& rules, VisitedFolders* visited,
                             platform::SeenFiles& seen, ProgressTracker& tracker,
                             const CancelToken* cancel = nullptr);

}  // namespace pelmora::disk_explorer
