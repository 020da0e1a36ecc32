#include "platform/dir_walk.hpp"

#include <limits.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/leave_out.hpp"
#include "platform/mounts.hpp"
#include "platform/seen_files.hpp"

namespace pelmora::platform::detail {
namespace {

// A failed open or listing that means the folder could not be read, rather
// than that it went away or stopped being a folder meanwhile.
bool is_unreadable_error(int error) {
    return error != 0 && error != ENOENT && error != ENOTDIR && error != ELOOP;
}


// Folder descriptors one walking thread keeps open (at most; fewer when many
// threads walk, so a walk holds about kDescriptorBudget at once). Deeper
// ancestors are closed and, if they still have subfolders to open, reopened
// through ".." of the child that was just finished (checked against their
// device/inode).
constexpr size_t kOpenWindow = 8;
constexpr size_t kDescriptorBudget = 64;
constexpr size_t kListBuffer = 32 * 1024;

StatDetail max_detail(StatDetail a, StatDetail b) {
    return a > b ? a : b;
}

struct DirNode;

// One piece of a folder's result: a run of its own entries (child == null)
// or the slot of a subfolder that finishes on its own time.
struct Part {
    void* acc = nullptr;
    DirNode* child = nullptr;
};

// A folder being walked. Its result is complete when `pending` drops to
// zero: one count for the frame that lists it, one per open slot.
struct DirNode {
    DirNode* parent = nullptr;
    Part* target = nullptr;  // where the finished result goes
    std::string name;        // for the root: the whole path
    uint32_t depth = 0;
    std::optional<FileStat> stat;  // the entry's metadata, when read
    bool listed = true;
    std::atomic<int> pending{1};
    std::vector<std::unique_ptr<Part>> parts;
};

// An entry kept for later because a subfolder before it is still to be walked.
struct Stored {
    uint32_t name_off = 0;
    uint32_t name_len = 0;
    EntryType type = EntryType::Unknown;
    bool descend = false;
    int32_t stat_idx = -1;
};

struct Frame {
    DirNode* node = nullptr;
    UniqueFd fd;
    bool inline_child = false;  // the frame below is its parent folder
    bool lost = false;          // its descriptor could not be reopened
    bool has_id = false;        // identity taken when the window closed it
    uint64_t id_dev = 0;
    uint64_t id_ino = 0;
    size_t path_len = 0;
    void* cur = nullptr;  // the run of entries being folded now
    std::string names;
    std::vector<Stored> stored;
    std::vector<FileStat> stats;
    size_t next = 0;
    size_t subdirs_left = 0;
};

struct Walk {
    const WalkOptions& opt;
    const WalkOps& ops;
    tbb::task_group* tg = nullptr;
    std::atomic<int> queued{0};
    int max_queued = 0;  // subtrees waiting for a thread, each holding its folder's descriptor
    size_t window = kOpenWindow;
    Part root_slot;
    const MountsBelow* skipped = nullptr;  // null when no skipped mount lies below the root
};

std::string path_of(const DirNode* n) {
    std::vector<const DirNode*> chain;
    for (; n; n = n->parent) chain.push_back(n);
    std::string path = chain.back()->name;
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) append_path_component(path, (*it)->name);
    return path;
}

WalkEntry dir_entry(const DirNode* n, std::string_view path) {
    return WalkEntry{n->name, path, n->depth, EntryType::Directory, n->stat ? &*n->stat : nullptr};
}

// Folds a completed folder's parts, in order, into one result.
void* finalize(const Walk& w, DirNode* n) {
    const WalkOps& ops = w.ops;
    void* acc = n->parts.front()->acc;
    std::string base;
    bool have_base = false;
    for (size_t k = 1; k < n->parts.size(); ++k) {
        Part& part = *n->parts[k];
        if (!part.child) {
            ops.merge(ops.visitor, acc, part.acc);
        } else {
            if (!have_base) {
                base = path_of(n);
                have_base = true;
            }
            size_t len = base.size();
            append_path_component(base, part.child->name);
            ops.child(ops.visitor, acc, part.acc, dir_entry(part.child, base), part.child->listed);
            base.resize(len);
            delete part.child;
        }
        ops.destroy(part.acc);
    }
    n->parts.clear();
    return acc;
}

// Drops one count of `n`; whoever drops the last completes the folder and
// passes the result up, as far as results are complete (a loop, not recursion).
void release(const Walk& w, DirNode* n) {
    while (n) {
        if (n->pending.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        n->target->acc = finalize(w, n);
        n = n->parent;
    }
}

// Walks one subtree depth-first on the current thread with an explicit stack,
// handing sibling subtrees to the pool while it has idle capacity.
class SubtreeWalker {
public:
    explicit SubtreeWalker(Walk& w) : w_(w), buf_(new char[kListBuffer]) {}

    void run(DirNode* node, UniqueFd fd, std::string path) {
        path_ = std::move(path);
        push(node, std::move(fd), false);
        while (!stack_.empty()) step();
    }

private:
    Walk& w_;
    std::unique_ptr<char[]> buf_;
    std::vector<Frame> stack_;
    std::string path_;  // the path of the top frame's folder (plus, briefly, an entry name)
    size_t open_count_ = 0;
    size_t low_ = 0;             // frames below this index have no descriptor
    size_t closed_needing_ = 0;  // closed frames that still have subfolders to open

    const void* vis() const { return w_.ops.visitor; }

    void step() {
        Frame& f = stack_.back();
        if (cancelled(w_.opt.cancel)) f.next = f.stored.size();
        if (f.next == f.stored.size()) {
            pop();
            return;
        }
        const Stored s = f.stored[f.next++];
        std::string name(f.names, s.name_off, s.name_len);
        const FileStat* st = s.stat_idx >= 0 ? &f.stats[static_cast<size_t>(s.stat_idx)] : nullptr;
        size_t base = path_.size();
        append_path_component(path_, name);
        WalkEntry e{name, path_, f.node->depth + 1, s.type, st};
        if (!s.descend) {
            w_.ops.file(vis(), f.cur, e);
            path_.resize(base);
            return;
        }
        --f.subdirs_left;
        UniqueFd cfd;
        if (f.fd) cfd = open_dir_at(f.fd.get(), name.c_str(), false);
        if (!cfd && w_.opt.unreadable && is_unreadable_error(errno)) w_.opt.unreadable->add(path_);
        if (!cfd) {
            void* empty = w_.ops.make();
            w_.ops.child(vis(), f.cur, empty, e, false);
            w_.ops.destroy(empty);
            path_.resize(base);
            return;
        }
        auto* c = new DirNode;
        c->parent = f.node;
        c->name = std::move(name);
        c->depth = e.depth;
        if (st) c->stat = *st;
        if (should_spawn(f)) {
            add_slot(f, c);
            spawn(c, std::move(cfd), path_);
            path_.resize(base);
            return;
        }
        push(c, std::move(cfd), true);
    }

    // A sibling goes to another thread only when this frame has more
    // subfolders left for itself, so chains never bounce between threads.
    bool should_spawn(const Frame& f) const {
        return w_.tg && f.subdirs_left > 0 && w_.queued.load(std::memory_order_relaxed) < w_.max_queued;
    }

    void spawn(DirNode* c, UniqueFd fd, std::string path) {
        w_.queued.fetch_add(1, std::memory_order_relaxed);
        Walk* w = &w_;
        int raw = fd.release();
        w_.tg->run([w, c, raw, path = std::move(path)] {
            w->queued.fetch_sub(1, std::memory_order_relaxed);
            SubtreeWalker(*w).run(c, UniqueFd(raw), path);
        });
    }

    // Ends the current run of `p`'s entries and opens a slot for `n` after it.
    void add_slot(Frame& p, DirNode* n) {
        p.node->parts.push_back(std::make_unique<Part>(Part{p.cur, nullptr}));
        auto slot = std::make_unique<Part>(Part{nullptr, n});
        n->target = slot.get();
        p.node->parts.push_back(std::move(slot));
        p.cur = w_.ops.make();
        p.node->pending.fetch_add(1, std::memory_order_relaxed);
    }

    void push(DirNode* node, UniqueFd fd, bool inline_child) {
        Frame f;
        f.node = node;
        f.fd = std::move(fd);
        f.inline_child = inline_child;
        f.path_len = path_.size();
        f.cur = w_.ops.make();
        list(f);
        ++open_count_;
        stack_.push_back(std::move(f));
        enforce_window();
    }

    bool left_out(const UserRules& rules, std::string_view name) {
        const size_t base = path_.size();
        append_path_component(path_, name);
        const bool out = leaves_out_entry(rules, path_, name);
        path_.resize(base);
        return out;
    }

    // Reads the folder's entries and their metadata while its descriptor is
    // fresh. Entries before the first subfolder to descend are delivered at
    // once; the rest wait in the frame until that subfolder is done.
    void list(Frame& f) {
        const WalkOptions& o = w_.opt;
        const WalkOps& ops = w_.ops;
        const int fd = f.fd.get();
        const uint32_t depth = f.node->depth + 1;
        // Only a folder that holds a skipped mount point costs a look-up per entry.
        const bool holds_skipped = w_.skipped && w_.skipped->holders.contains(path_);
        DirReader reader(fd, buf_.get(), kListBuffer);
        while (auto raw = reader.next()) {
            if (cancelled(o.cancel)) break;
            if (holds_skipped && is_skipped(raw->name)) continue;
            if (o.leave_out && left_out(*o.leave_out, raw->name)) continue;  // before any metadata read
            const char* cname = raw->name.data();  // NUL-terminated inside the listing buffer
            EntryType type = raw->type;
            std::optional<FileStat> st;
            bool stat_valid = false;  // st holds what the options ask for
            if (type == EntryType::Unknown) {
                st = stat_at(fd, cname, false,
                             max_detail(max_detail(o.file_stat, o.dir_stat), StatDetail::None));
                if (!st) continue;  // vanished
                type = st->type;
            }
            size_t base = path_.size();
            append_path_component(path_, raw->name);
            WalkEntry e{raw->name, path_, depth, type, nullptr};
            bool descend = false;
            if (type == EntryType::Directory) {
                if (o.dir_stat != StatDetail::None) {
                    if (!st) st = stat_at(fd, cname, false, o.dir_stat);
                    if (!st) {
                        path_.resize(base);
                        continue;
                    }
                    stat_valid = true;
                }
                e.stat = stat_valid ? &*st : nullptr;
                descend = depth < o.max_depth && (!ops.enter || ops.enter(vis(), e));
            } else {
                stat_valid = st && o.file_stat != StatDetail::None;
                e.stat = stat_valid ? &*st : nullptr;
                if (ops.want && !ops.want(vis(), e)) {
                    path_.resize(base);
                    continue;
                }
                if (type == EntryType::Symlink && o.follow_links) {
                    st = stat_at(fd, cname, true, max_detail(o.file_stat, StatDetail::Basic));
                    stat_valid = st.has_value();  // a broken link is still reported
                } else if (o.file_stat != StatDetail::None && !stat_valid) {
                    st = stat_at(fd, cname, false, o.file_stat);
                    if (!st) {
                        path_.resize(base);
                        continue;
                    }
                    stat_valid = true;
                }
                if (type == EntryType::Regular && stat_valid && o.seen_files &&
                    !o.seen_files->first_sight(*st)) {
                    path_.resize(base);
                    continue;
                }
                e.stat = stat_valid ? &*st : nullptr;
            }
            if (!descend && f.stored.empty()) {
                ops.file(vis(), f.cur, e);
            } else {
                Stored s;
                s.name_off = static_cast<uint32_t>(f.names.size());
                s.name_len = static_cast<uint32_t>(raw->name.size());
                s.type = type;
                s.descend = descend;
                if (stat_valid) {
                    s.stat_idx = static_cast<int32_t>(f.stats.size());
                    f.stats.push_back(*st);
                }
                f.names.append(raw->name);
                f.stored.push_back(s);
                if (descend) ++f.subdirs_left;
            }
            path_.resize(base);
        }
        if (reader.error() != 0) {
            f.node->listed = false;
            if (w_.opt.unreadable && is_unreadable_error(reader.error())) w_.opt.unreadable->add(path_);
        }
    }

    bool is_skipped(std::string_view name) {
        const size_t base = path_.size();
        append_path_component(path_, name);
        const bool skipped = w_.skipped->points.contains(path_);
        path_.resize(base);
        return skipped;
    }

    void enforce_window() {
        while (open_count_ > w_.window) {
            size_t i = low_;
            while (i + 1 < stack_.size() && !stack_[i].fd) ++i;
            if (i + 1 >= stack_.size()) return;  // the top keeps its descriptor
            Frame& g = stack_[i];
            if (auto id = stat_fd(g.fd.get(), StatDetail::Basic)) {
                g.has_id = true;
                g.id_dev = id->dev;
                g.id_ino = id->ino;
            }
            if (g.subdirs_left > 0) ++closed_needing_;
            g.fd.reset();
            --open_count_;
            low_ = i + 1;
        }
    }

    bool same_folder(const UniqueFd& fd, const Frame& p) const {
        if (!fd || !p.has_id) return false;
        auto st = stat_fd(fd.get(), StatDetail::Basic);
        return st && st->dev == p.id_dev && st->ino == p.id_ino;
    }

    // Gets a descriptor back for `p` (the frame below `child`): through ".."
    // of the child, else through its path when short enough.
    void reopen(Frame& p, const Frame& child) {
        UniqueFd fd;
        if (child.fd) fd = open_dir_at(child.fd.get(), "..", false);
        if (!same_folder(fd, p)) fd.reset();
        if (!fd && p.path_len < PATH_MAX) {
            fd = open_dir(std::filesystem::path(path_.substr(0, p.path_len)), false);
            if (!same_folder(fd, p)) fd.reset();
        }
        if (p.subdirs_left > 0) --closed_needing_;
        if (!fd) {
            p.lost = true;
            return;
        }
        p.fd = std::move(fd);
        ++open_count_;
        low_ = std::min(low_, stack_.size() - 1);
    }

    void pop() {
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        Frame* p = f.inline_child && !stack_.empty() ? &stack_.back() : nullptr;
        if (p && !p->fd && !p->lost && closed_needing_ > 0) reopen(*p, f);
        DirNode* n = f.node;
        if (p && n->parts.empty()) {
            // Nothing of this subtree went to another thread: fold it straight in.
            w_.ops.child(vis(), p->cur, f.cur, dir_entry(n, std::string_view(path_).substr(0, f.path_len)),
                         n->listed);
            w_.ops.destroy(f.cur);
            delete n;
        } else {
            n->parts.push_back(std::make_unique<Part>(Part{f.cur, nullptr}));
            if (p) add_slot(*p, n);
            release(w_, n);
        }
        if (f.fd) --open_count_;
        f.fd.reset();
        path_.resize(p ? p->path_len : 0);
        low_ = std::min(low_, stack_.size());
    }
};

}  // namespace

void* walk_erased(const std::filesystem::path& root, const WalkOptions& options, const WalkOps& ops,
                  WalkRoot& kind) {
    const std::string root_text = root.native();
    // Not even looked up: an excluded folder may be a mount that hangs.
    if (options.leave_out && leaves_out_path(*options.leave_out, root_text)) {
        kind = WalkRoot::Missing;
        return nullptr;
    }
    auto st = stat_path(root, options.follow_root_link,
                        max_detail(max_detail(options.file_stat, options.dir_stat), StatDetail::Basic));
    if (!st) {
        kind = WalkRoot::Missing;
        return nullptr;
    }
    const bool is_dir = st->type == EntryType::Directory;
    if (!is_dir || options.max_depth == 0) {
        void* acc = ops.make();
        if (st->type == EntryType::Regular && options.seen_files && !options.seen_files->first_sight(*st)) {
            kind = WalkRoot::File;
            return acc;
        }
        ops.file(ops.visitor, acc, WalkEntry{root_text, root_text, 0, st->type, &*st});
        kind = is_dir ? WalkRoot::Directory : WalkRoot::File;
        return acc;
    }
    UniqueFd fd = open_dir(root, options.follow_root_link);
    if (!fd) {
        if (options.unreadable && is_unreadable_error(errno)) options.unreadable->add(root_text);
        kind = WalkRoot::Unlistable;
        return ops.make();
    }
    Walk w{options, ops, nullptr, {}, 0, kOpenWindow, {}};
    // Read once per walk (the live table only when it changed), held until the walk ends.
    std::shared_ptr<const LiveMounts> live;
    const NonDiskMounts* mounts = options.skipped_mounts;
    if (!mounts) {
        live = current_mounts();
        mounts = &live->non_disk;
    }
    const MountsBelow below = mounts_below(*mounts, root, live ? &live->table : nullptr);
    if (!below.points.empty()) w.skipped = &below;
    auto* node = new DirNode;
    node->name = root_text;
    node->stat = *st;
    node->target = &w.root_slot;
    const int threads = options.parallel ? tbb::this_task_arena::max_concurrency() : 1;
    if (threads > 1) {
        tbb::task_group tg;
        w.tg = &tg;
        const auto n = static_cast<size_t>(threads);
        w.max_queued = static_cast<int>(std::min<size_t>(2 * n, kDescriptorBudget / 4));
        w.window =
            std::clamp<size_t>((kDescriptorBudget - static_cast<size_t>(w.max_queued)) / n, 2, kOpenWindow);
        // Isolated, so a thread waiting here only helps with this walk and a
        // walk started from inside a pool task cannot pile up unrelated work
        // on its stack.
        tbb::this_task_arena::isolate([&] {
            SubtreeWalker(w).run(node, std::move(fd), root_text);
            tg.wait();
        });
    } else {
        SubtreeWalker(w).run(node, std::move(fd), root_text);
    }
    kind = node->listed ? WalkRoot::Directory : WalkRoot::Unlistable;
    delete node;
    return w.root_slot.acc;
}

}  // namespace pelmora::platform::detail
