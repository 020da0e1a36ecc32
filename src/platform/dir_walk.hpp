#pragma once
// The shared recursive directory walker.
//
// walk_tree() walks the tree below a path on folder descriptors (openat with
// O_NOFOLLOW, getdents64, statx relative to the folder), across the cores
// where the tree is wide, with a small bound on open descriptors and no
// recursion (a 10,000-level chain is fine). Unreadable entries are skipped
// silently, and so are the mount points of non-disk file systems below the
// root (proc, sysfs, tmpfs, network shares, ...; see mounts.hpp), and the
// mount points that show again a place the walk reaches anyway (a bind mount
// of a folder inside the root, or of the root itself): neither entered nor
// reported, so no folder is walked twice. The root itself is never skipped.
// Names and paths are raw bytes; converting them to text is the caller's job.
//
// Results are folded bottom-up through a visitor, and although subtrees are
// walked in parallel, the visitor sees every folder's entries in listing
// order: a file before a subfolder is delivered before the subfolder's
// subtree, a file after it after. Concatenating per-folder lists therefore
// gives exactly the order of a sequential depth-first pre-order walk.
//
// The visitor V (all members const and safe to call from several threads at
// once; each Acc is only ever touched by one thread at a time):
//
//   using Acc = ...;   // default-constructible, movable: what one folder (or
//                      // one run of a folder's entries) folds into
//   void file(Acc& acc, const WalkEntry& e) const;
//       every entry that is not descended into, in listing order: files,
//       links, other kinds, and folders that enter() refused or that lie at
//       max_depth (e.type == Directory).
//   void child(Acc& acc, Acc&& sub, const WalkEntry& dir, bool listed) const;
//       a descended subfolder's finished result, at the subfolder's position
//       in the listing; `listed` is false when the folder could not be opened
//       or read completely (sub then holds what was read, possibly nothing).
//   void merge(Acc& earlier, Acc&& later) const;
//       joins two consecutive runs of the same folder's entries (the walker
//       splits a folder's run where it hands a subfolder to another thread).
//   Optional:
//   bool enter(const WalkEntry& dir) const;  // descend into this subfolder? (default: yes)
//   bool want(const WalkEntry& e) const;     // report this non-folder entry? Asked before its
//                                            // metadata is read (e.stat may be null); false skips
//                                            // it without a stat call.
//
// enter() and want() run while folders are listed, possibly out of order and
// concurrently; decisions that depend on what was seen before (a folder
// reached twice) need `parallel = false`.
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cancel_token.hpp"
#include "base/unreadable_folders.hpp"
#include "base/user_rules.hpp"
#include "platform/dir_entries.hpp"

namespace pelmora::platform {

inline constexpr uint32_t kUnlimitedDepth = UINT32_MAX;

struct NonDiskMounts;
class SeenFiles;

struct WalkOptions {
    // A symbolic link at the starting path is followed (never below it).
    bool follow_root_link = true;
    // Entries deeper than this are not reported; folders at this depth are
    // reported through file() and not entered. The root's entries have depth 1.
    uint32_t max_depth = kUnlimitedDepth;
    // Metadata read for non-folder entries (None: only what d_type tells).
    StatDetail file_stat = StatDetail::Basic;
    // Metadata read for subfolders before enter() is asked (own metadata).
    StatDetail dir_stat = StatDetail::None;
    // A link is reported with the metadata of what it points to (its type
    // stays Symlink; stat is null when the link is broken). Links to folders
    // are never entered either way.
    bool follow_links = false;
    // Walk wide trees on several cores. Off: everything on the calling thread.
    bool parallel = true;
    // The mount points left out below the root; null: the live mount table's
    // non-disk and repeated mounts.
    const NonDiskMounts* skipped_mounts = nullptr;
    // A regular file already in the set (another name of a file the walk, or
    // another walk sharing the set, has reported) is not reported again.
    // Needs file_stat; costs nothing for files with one name.
    SeenFiles* seen_files = nullptr;
    // Once cancelled, no further entry is read or reported and the walk
    // unwinds; its result then holds only part of the tree.
    const CancelToken* cancel = nullptr;
    // Where folders that could not be opened or listed completely (the root
    // included) are counted and named; null: not recorded.
    UnreadableFolders* unreadable = nullptr;
    // What the user's rules exclude (leave_out.hpp) is left out entirely, like
    // a skipped mount: an excluded folder is never opened, an excluded entry
    // never reported, and an excluded root gives WalkRoot::Missing.
    const UserRules* leave_out = nullptr;
};

// One entry as the visitor sees it; the views are valid only during the call.
struct WalkEntry {
    std::string_view name;                // last component (for the root: the path as given)
    std::string_view path;                // full path: the folder's path, "/" and the name
    uint32_t depth = 0;                   // 0 for the root, 1 for its entries
    EntryType type = EntryType::Unknown;  // the entry's own type (a link is Symlink)
    const FileStat* stat = nullptr;       // metadata when read (see WalkOptions)
};

enum class WalkRoot : uint8_t {
    Missing,     // the starting path could not be looked up
    File,        // not a folder: reported through file() at depth 0
    Directory,   // walked
    Unlistable,  // a folder that could not be opened or read completely
};

template <class Acc>
struct WalkResult {
    WalkRoot root = WalkRoot::Missing;
    Acc acc{};
};

namespace detail {

// The type-erased visitor the walking engine drives.
struct WalkOps {
    const void* visitor;
    void* (*make)();
    void (*destroy)(void* acc);
    void (*file)(const void* v, void* acc, const WalkEntry& e);
    void (*child)(const void* v, void* acc, void* sub, const WalkEntry& dir, bool listed);
    void (*merge)(const void* v, void* earlier, void* later);
    bool (*enter)(const void* v, const WalkEntry& dir);  // null: always
    bool (*want)(const void* v, const WalkEntry& e);     // null: always
};

// Walks and returns the root's folded Acc (owned by the caller, release with
// ops.destroy), or nullptr when the root is missing.
void* walk_erased(const std::filesystem::path& root, const WalkOptions& options, const WalkOps& ops,
                  WalkRoot& kind);

}  // namespace detail

template <class V>
WalkResult<typename V::Acc> walk_tree(const std::filesystem::path& root, const WalkOptions& options,
                                      const V& visitor) {
    using Acc = typename V::Acc;
    detail::WalkOps ops{};
    ops.visitor = &visitor;
    ops.make = []() -> void* { return new Acc(); };
    ops.destroy = [](void* a) { delete static_cast<Acc*>(a); };
    ops.file = [](const void* v, void* a, const WalkEntry& e) {
        static_cast<const V*>(v)->file(*static_cast<Acc*>(a), e);
    };
    ops.child = [](const void* v, void* a, void* sub, const WalkEntry& e, bool listed) {
        static_cast<const V*>(v)->child(*static_cast<Acc*>(a), std::move(*static_cast<Acc*>(sub)), e, listed);
    };
    ops.merge = [](const void* v, void* a, void* b) {
        static_cast<const V*>(v)->merge(*static_cast<Acc*>(a), std::move(*static_cast<Acc*>(b)));
    };
    if constexpr (requires(const V& x, const WalkEntry& e) {
                      { x.enter(e) } -> std::convertible_to<bool>;
                  }) {
        ops.enter = [](const void* v, const WalkEntry& e) -> bool {
            return static_cast<const V*>(v)->enter(e);
        };
    }
    if constexpr (requires(const V& x, const WalkEntry& e) {
                      { x.want(e) } -> std::convertible_to<bool>;
                  }) {
        ops.want = [](const void* v, const WalkEntry& e) -> bool {
            return static_cast<const V*>(v)->want(e);
        };
    }
    WalkResult<Acc> result;
    void* acc = detail::walk_erased(root, options, ops, result.root);
    if (acc) {
        result.acc = std::move(*static_cast<Acc*>(acc));
        ops.destroy(acc);
    }
    return result;
}

// The common case of an ordered list: every non-descended entry for which
// `pick(entry)` gives a value, in sequential pre-order walk order.
// `enter(dir)` decides which subfolders are descended into. Both may run
// concurrently on several threads.
template <class T, class Enter, class Pick>
std::vector<T> walk_collect(const std::filesystem::path& root, const WalkOptions& options, Enter enter,
                            Pick pick) {
    struct Visitor {
        using Acc = std::vector<T>;
        const Enter& enter_fn;
        const Pick& pick_fn;
        bool enter(const WalkEntry& e) const { return enter_fn(e); }
        void file(Acc& acc, const WalkEntry& e) const {
            if (auto v = pick_fn(e)) acc.push_back(std::move(*v));
        }
        void merge(Acc& a, Acc&& b) const {
            if (a.empty()) {
                a = std::move(b);
                return;
            }
            a.insert(a.end(), std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()));
        }
        void child(Acc& a, Acc&& sub, const WalkEntry&, bool) const { merge(a, std::move(sub)); }
    };
    return walk_tree(root, options, Visitor{enter, pick}).acc;
}

}  // namespace pelmora::platform
