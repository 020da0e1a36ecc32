#pragma once
// The walk both file scans share: regular files below a root (links to files
// as the caller chooses, a link to a folder never entered), leaving out every
// entry a pruning rule names and every non-disk mount. Pruned folders are
// never opened and pruned files never cost a metadata read.
#include <algorithm>
#include <iterator>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "large_files/file_name.hpp"
#include "platform/dir_walk.hpp"

namespace pelmora::large_files {

// What a symbolic link to a file is to a scan. Listed: a file under the
// link's own path with the target's metadata (paths that name one file are
// the duplicate scan's to sort out). LeftOut: nothing, where a listed size
// must be what deleting the path frees (only the link would go).
enum class FileLinks : uint8_t { Listed, LeftOut };

// Calls `pick(entry)` for every regular file below `root` (or `root` itself
// when it is one) that `pruned(entry)` keeps, and collects the values it
// gives, in the order of a sequential depth-first walk. `pruned` also sees the
// root, as an entry of depth 0. Both may run on several threads at once. A
// cancelled `cancel` ends the walk early with what was found so far; folders
// that could not be read are counted in `unreadable` when given; what the
// user's `rules` exclude is left out like a pruned entry. `detail` is what
// `pick` finds in each entry's metadata.
template <class T, class Pruned, class Pick>
std::vector<T> collect_files(const std::filesystem::path& root, const Pruned& pruned, const Pick& pick,
                             FileLinks links = FileLinks::Listed, const CancelToken* cancel = nullptr,
                             UnreadableFolders* unreadable = nullptr, const UserRules* rules = nullptr,
                             platform::StatDetail detail = platform::StatDetail::Basic) {
    using platform::EntryType;
    using platform::WalkEntry;
    std::string_view root_path = root.native();
    std::string_view root_name = last_component(root_path);
    if (pruned(WalkEntry{root_name, root_path, 0, EntryType::Directory, nullptr})) return {};

    // What each folder found, as runs of files in walk order: a folder's runs
    // join its parent's by moving the runs, not the files, so each file is
    // moved once, at the end, instead of once per level of the tree.
    struct Visitor {
        using Acc = std::vector<std::vector<T>>;
        const Pruned& pruned;
        const Pick& pick;
        bool with_links;
        bool enter(const WalkEntry& dir) const { return !pruned(dir); }
        bool want(const WalkEntry& e) const {
            return (e.type == EntryType::Regular || (with_links && e.type == EntryType::Symlink)) &&
                   !pruned(e);
        }
        void file(Acc& acc, const WalkEntry& e) const {
            // Besides wanted files this sees refused folders (no metadata) and
            // a root that is not a folder (already tested above).
            if (e.stat == nullptr || e.stat->type != EntryType::Regular) return;
            std::optional<T> value = pick(e);
            if (!value) return;
            if (acc.empty()) acc.emplace_back();
            acc.back().push_back(std::move(*value));
        }
        void merge(Acc& earlier, Acc&& later) const {
            if (earlier.empty()) {
                earlier = std::move(later);
                return;
            }
            for (std::vector<T>& run : later) earlier.push_back(std::move(run));
        }
        void child(Acc& acc, Acc&& sub, const WalkEntry&, bool) const { merge(acc, std::move(sub)); }
    };
    const bool with_links = links == FileLinks::Listed;
    platform::WalkOptions options;
    options.follow_links = with_links;
    options.file_stat = detail;
    options.cancel = cancel;
    options.unreadable = unreadable;
    options.leave_out = rules;
    typename Visitor::Acc runs = platform::walk_tree(root, options, Visitor{pruned, pick, with_links}).acc;
    if (runs.size() == 1) return std::move(runs.front());
    size_t total = 0;
    for (const std::vector<T>& run : runs) total += run.size();
    std::vector<T> found;
    found.reserve(total);
    for (std::vector<T>& run : runs) std::ranges::move(run, std::back_inserter(found));
    return found;
}

// True when `name` is one of `names`, byte for byte. The names are ASCII, so
// testing the raw bytes gives the same answer as testing the name's UTF-8
// text with invalid sequences replaced.
template <class Names>
bool is_any_of(std::string_view name, const Names& names) {
    for (std::string_view n : names) {
        if (name == n) return true;
    }
    return false;
}

}  // namespace pelmora::large_files
