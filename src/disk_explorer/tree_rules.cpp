#include "disk_explorer/tree_rules.hpp"

#include <algorithm>

#include "disk_explorer/folder_color.hpp"
#include "disk_explorer/format_number.hpp"
#include "disk_explorer/path_text.hpp"
#include "overview/format_bytes.hpp"
#include "platform/leave_out.hpp"
#include "platform/text.hpp"

namespace pelmora::disk_explorer {
namespace {

TreemapNode make_node(std::string_view path, uint64_t size, bool is_dir, bool excluded = false) {
    TreemapNode node;
    auto last = last_component(path);
    node.name = platform::lossy_utf8(last ? *last : path);
    node.path = platform::lossy_utf8(path);
    node.size = size;
    node.size_formatted = overview::format_bytes(size);
    node.is_dir = is_dir;
    node.color = get_folder_color(node.path);
    node.excluded = excluded;
    return node;
}

TreemapNode make_node(std::string_view path, uint64_t size, bool is_dir, const TreeRules& rules) {
    return make_node(path, size, is_dir, rules.excludes(path));
}

// Replays the rules over a measured item, in listing order, so that "reached
// before" means what it would for a walk that expands as it goes.
class Expander {
public:
    Expander(const TreeRules& rules, VisitedFolders* visited) : rules_(rules), visited_(visited) {}

    TreemapNode expand(std::string_view path, const MeasuredFolder& folder, uint32_t depth) {
        counts_ += own_counts(folder, depth, rules_);
        const uint32_t child_depth = depth + 1;
        std::vector<TreemapNode> children;
        for (const auto& entry : folder.large) {
            std::string entry_path = join_path(path, entry.name);
            if (entry.kind == EntryKind::Excluded) {
                children.push_back(make_node(entry_path, 0, true, true));
            } else if (entry.kind == EntryKind::File) {
                children.push_back(make_node(entry_path, entry.size, false, rules_));
            } else if (child_depth > rules_.max_depth || !first_visit(entry)) {
                if (entry.kind == EntryKind::Bundle && child_depth <= rules_.max_depth) {
                    // Counted by own_counts, but a bundle reached again is not measured again.
                    counts_.folders -= 1;
                    counts_.files -= 1;
                    counts_.bytes -= entry.size;
                }
                children.push_back(make_node(entry_path, entry.size, true, rules_));
            } else if (entry.kind == EntryKind::Bundle) {
                children.push_back(make_node(entry_path, entry.size, false, rules_));
            } else {
                children.push_back(expand(entry_path, *entry.contents, child_depth));
            }
        }
        std::stable_sort(children.begin(), children.end(),
                         [](const TreemapNode& a, const TreemapNode& b) { return a.size > b.size; });
        if (folder.small_total != 0 && folder.small_total >= rules_.threshold / 2) {
            TreemapNode small;
            small.name = format_number(folder.small_files + folder.small_folders) + " small items";
            small.path = platform::lossy_utf8(path) + "/[small items]";
            small.size = folder.small_total;
            small.size_formatted = overview::format_bytes(folder.small_total);
            small.is_dir = false;
            small.color = std::string(kSmallItemsColor);
            children.push_back(std::move(small));
        }
        TreemapNode node = make_node(path, folder.size, true, rules_);
        if (!children.empty()) node.children = std::move(children);
        return node;
    }

    const ScanCounts& counts() const { return counts_; }

private:
    bool first_visit(const MeasuredEntry& entry) {
        return !visited_ || visited_->insert(FolderKey{entry.dev, entry.ino}).second;
    }

    const TreeRules& rules_;
    VisitedFolders* visited_;
    ScanCounts counts_;
};

}  // namespace

bool TreeRules::excludes(std::string_view path) const {
    return user_rules && platform::leaves_out_path(*user_rules, path);
}

void add_excluded_entry(MeasuredFolder& folder, const TreeRules& rules, std::string_view name,
                        uint32_t depth) {
    // Shown wherever its folder is expanded; deeper it could never show.
    if (depth > rules.max_depth + 1) return;
    MeasuredEntry entry;
    entry.name = std::string(name);
    entry.kind = EntryKind::Excluded;
    folder.large.push_back(std::move(entry));
}

void add_measured_entry(MeasuredFolder& folder, const TreeRules& rules, std::string_view name, uint64_t size,
                        EntryKind kind, uint32_t depth, FolderKey key, MeasuredFolder&& contents) {
    folder.size += size;
    if (size == 0) return;  // empty folders and files without blocks are not items
    if (size < rules.threshold) {
        folder.small_total += size;
        if (kind == EntryKind::File)
            ++folder.small_files;
        else
            ++folder.small_folders;
        return;
    }
    // Entries deeper than one level past the limit can never show.
    if (depth > rules.max_depth && depth - rules.max_depth > 1) return;
    MeasuredEntry entry;
    entry.name = std::string(name);
    entry.size = size;
    entry.kind = kind;
    entry.dev = key.dev;
    entry.ino = key.ino;
    if (kind == EntryKind::Folder && depth <= rules.max_depth)
        entry.contents = std::make_unique<MeasuredFolder>(std::move(contents));
    folder.large.push_back(std::move(entry));
}

void merge_measured(MeasuredFolder& earlier, MeasuredFolder&& later) {
    earlier.size += later.size;
    earlier.small_total += later.small_total;
    earlier.small_files += later.small_files;
    earlier.small_folders += later.small_folders;
    if (earlier.large.empty()) {
        earlier.large = std::move(later.large);
    } else {
        earlier.large.insert(earlier.large.end(), std::make_move_iterator(later.large.begin()),
                             std::make_move_iterator(later.large.end()));
    }
}

ScanCounts own_counts(const MeasuredFolder& folder, uint32_t depth, const TreeRules& rules) {
    ScanCounts counts{1 + folder.small_folders, folder.small_files, folder.small_total};
    if (depth + 1 > rules.max_depth) return counts;
    for (const auto& entry : folder.large) {
        if (entry.kind == EntryKind::Folder || entry.kind == EntryKind::Excluded) continue;
        counts += ScanCounts{entry.kind == EntryKind::Bundle ? 1u : 0u, 1, entry.size};
    }
    return counts;
}

ItemNode folder_item_node(std::string_view path, const MeasuredFolder& measured, bool listed,
                          const TreeRules& rules, VisitedFolders* visited) {
    if (!listed) return {std::nullopt, ScanCounts{1, 0, 0}};
    Expander expander(rules, visited);
    TreemapNode node = expander.expand(path, measured, 0);
    return {std::move(node), expander.counts()};
}

ItemNode bundle_item_node(std::string_view path, uint64_t size, const TreeRules& rules) {
    ItemNode item{std::nullopt, ScanCounts{1, 1, size}};
    if (size >= rules.threshold) item.node = make_node(path, size, false, rules);
    return item;
}

ItemNode excluded_item_node(std::string_view path) {
    return {make_node(path, 0, true, true), ScanCounts{}};
}

ItemNode file_item_node(std::string_view path, uint64_t size, const TreeRules& rules) {
    ItemNode item{std::nullopt, ScanCounts{0, 1, size}};
    if (size >= rules.threshold) item.node = make_node(path, size, false, rules);
    return item;
}

}  // namespace pelmora::disk_explorer
