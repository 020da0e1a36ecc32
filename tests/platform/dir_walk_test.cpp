/*
 * Checks walk_tree and walk_collect against a plain recursive readdir walk, either by comparing
 * the event text EventVisitor records or by comparing the byte and file totals SizeVisitor adds
 * up. A visitor gives the walk file, child and merge steps, and may give an enter step. walk_tree
 * hands back the kind of root it found together with the visitor's accumulator. The tests build
 * real trees in temporary folders, some with symlinks, hard links, tmpfs or bind mounts, locked
 * folders or a 10000-level chain. They then check event order, pruning, depth limits, mounts that
 * are left out, de-duplication, descriptor use and the reporting of unreadable folders.
 */
#include "platform/dir_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/mounts.hpp"
#include "platform/seen_files.hpp"
#include "support/fixtures.hpp"
#include "support/run_as_user.hpp"
#include "support/scoped_mounts.hpp"

namespace pelmora::platform {
namespace {

using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

// Records every visitor call as text, so a walk's whole event order can be
// compared with a plain sequential pre-order walk.
struct EventVisitor {
    using Acc = std::vector<std::string>;
    // Optional predicate for entering a folder; when it is empty, enter answers true, so every
    // folder is descended.
    std::function<bool(const WalkEntry&)> enter_fn;
    bool enter(const WalkEntry& e) const { return !enter_fn || enter_fn(e); }
    void file(Acc& a, const WalkEntry& e) const {
        // A folder reaches file() when it is listed but not entered; the depth test expects such
        // "dir" events for a pruned folder and for one at the depth limit.
        std::string what = e.type == EntryType::Directory ? "dir " : "file ";
        // Same "file P depth size" shape as the reference walk, so the two can be compared whole;
        // "-" stands in the size place when there is no stat or the entry is a folder.
        a.push_back(what + std::string(e.path) + " " + std::to_string(e.depth) + " " +
                    (e.stat && e.type != EntryType::Directory ? std::to_string(e.stat->size) : "-"));
    }
    // Wraps the subtree's events between enter and leave, so the result reads as one pre-order
    // sequence; listed false adds " unlisted", which the unreadable-folder test looks for.
    void child(Acc& a, Acc&& sub, const WalkEntry& e, bool listed) const {
        a.push_back("enter " + std::string(e.path) + " " + std::to_string(e.depth));
        a.insert(a.end(), sub.begin(), sub.end());
        a.push_back(std::string("leave ") + std::string(e.path) + (listed ? "" : " unlisted"));
    }
    // Appends in call order, so the parallel test passing means partial results are merged back in
    // listing order.
    void merge(Acc& a, Acc&& b) const { a.insert(a.end(), b.begin(), b.end()); }
};

// The reference: a recursive readdir walk on paths, listing order, pre-order.
void reference_walk(const std::string& dir, uint32_t depth, std::vector<std::string>& out) {
    DIR* d = ::opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    // Raw readdir order, not sorted: for the walk's events to equal these, the walk must keep
    // listing order within each folder.
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name;
        struct stat st;
        // lstat, so a symlink is reported as itself and never entered, the same rule the walk
        // keeps below its root.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        if (S_ISDIR(st.st_mode)) {
            out.push_back("enter " + path + " " + std::to_string(depth));
            // Children of the root are at depth 1, because the callers pass 1; each level adds
            // one.
            reference_walk(path, depth + 1, out);
            out.push_back("leave " + path);
        } else {
            out.push_back("file " + path + " " + std::to_string(depth) + " " + std::to_string(st.st_size));
        }
    }
    ::closedir(d);
}

// Builds 12 "a" folders, each holding 12 "b" folders of 4 files. Every third "b" folder also has
// deeper/leaf, each "a" folder has 12 side files, and there is one top file: 769 files in all.
void make_wide_tree(const fs::path& root) {
    // Wide enough at several levels that subtrees are handed to other threads.
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b) {
            fs::path dir = root / ("a" + std::to_string(a)) / ("b" + std::to_string(b));
            for (int f = 0; f < 4; ++f)
                write_file(dir / ("f" + std::to_string(f)), static_cast<uint64_t>(a + b + f));
            // b is 0, 3, 6 or 9, so each "a" folder gets four "deeper" folders.
            if (b % 3 == 0) write_file(dir / "deeper" / "leaf", 7);
            // Inside the b loop, so each "a" folder gets side0 through side11 next to its "b"
            // folders.
            write_file(root / ("a" + std::to_string(a)) / ("side" + std::to_string(b)), 1);
        }
    write_file(root / "top", 3);
}

TEST(DirWalk, ParallelWalkDeliversSequentialPreOrder) {
    TempDir tmp;
    make_wide_tree(tmp.path());
    std::vector<std::string> expected;
    reference_walk(tmp.path().string(), 1, expected);
    // One sequential run, then three parallel ones, so an ordering bug that depends on thread
    // timing has more than one chance to show.
    for (bool parallel : {false, true, true, true}) {
        WalkOptions o;
        o.parallel = parallel;
        auto r = walk_tree(tmp.path(), o, EventVisitor{});
        EXPECT_EQ(r.root, WalkRoot::Directory);
        EXPECT_EQ(r.acc, expected) << "parallel=" << parallel;
    }
}

TEST(DirWalk, WalkCollectKeepsPreOrderAndPrunes) {
    TempDir tmp;
    make_wide_tree(tmp.path());
    std::vector<std::string> all;
    reference_walk(tmp.path().string(), 1, all);
    std::vector<std::string> expected;
    for (const auto& ev : all)
        if (ev.rfind("file ", 0) == 0 && ev.find("/deeper/") == std::string::npos)
            expected.push_back(ev.substr(5, ev.find(' ', 5) - 5));
    // The enter predicate prunes every "deeper" folder; the mapper's nullopt drops entries, so
    // only file paths remain, in pre-order.
    auto got = walk_collect<std::string>(
        tmp.path(), WalkOptions{}, [](const WalkEntry& d) { return d.name != "deeper"; },
        [](const WalkEntry& e) -> std::optional<std::string> {
            if (e.type == EntryType::Directory) return std::nullopt;  // the pruned "deeper" folders
            return std::string(e.path);
        });
    EXPECT_EQ(got, expected);
}

// Sums regular files like the folder-size measure does.
struct SizeVisitor {
    using Acc = std::pair<uint64_t, uint64_t>;
    void file(Acc& a, const WalkEntry& e) const {
        // Counts only regular files that carry a stat; symlinks and other types add nothing.
        if (e.type == EntryType::Regular && e.stat) {
            a.first += e.stat->size;
            a.second += 1;
        }
    }
    // Ignores the entry and the listed flag; a subtree's totals simply fold into the parent's.
    void child(Acc& a, Acc&& s, const WalkEntry&, bool) const { merge(a, std::move(s)); }
    void merge(Acc& a, Acc&& b) const {
        a.first += b.first;
        a.second += b.second;
    }
};

// The path an EventVisitor or reference event names ("file P d s", "enter P d", "leave P").
std::string event_path(const std::string& event) {
    // For "leave P" there is no second space, so end is npos and the rest of the string is the
    // path; for "file P d s" and "enter P d", the path ends at the second space.
    size_t start = event.find(' ') + 1;
    size_t end = event.find(' ', start);
    return event.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(DirWalk, NonDiskMountsBelowTheRootAreNeitherEnteredNorReported) {
    TempDir tmp;
    const fs::path tree = tmp / "tree";
    make_wide_tree(tree);
    // Named as the mount table names places: resolved paths. The walk starts
    // at a link, so it meets them under the link's text.
    fs::create_directory_symlink(tree, tmp / "via");
    // A folder, a single file and a "deeper" folder: each, with everything below it, must vanish
    // from the events.
    const std::vector<std::string> points = {(tree / "a3").string(), (tree / "a5" / "b7" / "f2").string(),
                                             (tree / "a0" / "b0" / "deeper").string()};
    NonDiskMounts mounts;
    mounts.points.insert(points.begin(), points.end());
    mounts.points.insert(tree.string());  // the root itself: walked all the same

    std::vector<std::string> all, expected;
    reference_walk(tree.string(), 1, all);
    for (const auto& event : all) {
        const std::string path = event_path(event);
        // The "/" boundary stops a point from matching a sibling whose name merely begins with the
        // point's name.
        bool inside = std::ranges::any_of(
            points, [&](const std::string& p) { return path == p || path.starts_with(p + "/"); });
        if (!inside)
            expected.push_back(event.substr(0, event.find(tree.string())) + (tmp / "via").string() +
                               event.substr(event.find(tree.string()) + tree.string().size()));
    }
    // Guards against a vacuous pass: the filter must actually have removed events.
    ASSERT_LT(expected.size(), all.size());
    for (bool parallel : {false, true, true}) {
        WalkOptions o;
        o.parallel = parallel;
        o.skipped_mounts = &mounts;
        EXPECT_EQ(walk_tree(tmp / "via", o, EventVisitor{}).acc, expected) << "parallel=" << parallel;
    }
}

TEST(DirWalk, TheLiveMountTableLeavesOutARealMountBelowTheRoot) {
    TempDir tmp;
    write_file(tmp / "root" / "kept", 10);
    test::ScopedMounts ram;
    // Mounting needs privileges the test may lack, so a failed mount skips the test rather than
    // failing it.
    if (!ram.mount(tmp / "root" / "sub" / "ram", "tmpfs")) GTEST_SKIP() << ram.error();
    write_file(tmp / "root" / "sub" / "ram" / "inside", 1000);
    // Only "kept" is reported, and "sub" is entered and left empty, because the tmpfs below it is
    // left out.
    std::vector<std::string> expected = {"file " + (tmp / "root" / "kept").string() + " 1 10"};
    std::vector<std::string> expected_sub = {"enter " + (tmp / "root" / "sub").string() + " 1",
                                             "leave " + (tmp / "root" / "sub").string()};
    auto events = walk_tree(tmp / "root", WalkOptions{}, EventVisitor{}).acc;
    // Both sides are sorted, so only the set of events counts here, not their order.
    std::ranges::sort(events);
    expected.insert(expected.begin(), expected_sub.begin(), expected_sub.end());
    std::ranges::sort(expected);
    EXPECT_EQ(events, expected);
    // Asked for directly, the mount is the walk's root and is walked.
    EXPECT_EQ(walk_tree(tmp / "root" / "sub" / "ram", WalkOptions{}, SizeVisitor{}).acc,
              (std::pair<uint64_t, uint64_t>{1000, 1}));
}

// A file with several names counts once per set of seen files, whichever
// thread meets which name first; walks that share the set count it once
// between them.
TEST(DirWalk, AFileWithSeveralNamesIsReportedOnceForASetOfSeenFiles) {
    TempDir tmp;
    const fs::path tree = tmp / "tree";
    make_wide_tree(tree);
    // Totals taken before any extra names exist; these are what a de-duplicated walk must match.
    const auto unique = walk_tree(tree, WalkOptions{}, SizeVisitor{}).acc;
    // Every file of a1 gets a second name in another folder, some a third.
    for (int b = 0; b < 12; ++b)
        for (int f = 0; f < 4; ++f) {
            fs::path file = tree / "a1" / ("b" + std::to_string(b)) / ("f" + std::to_string(f));
            fs::create_directories(tree / "names" / std::to_string(b));
            // 12 × 4 = 48 second names under names/, plus 12 third names in a7 for the f0 files.
            fs::create_hard_link(file, tree / "names" / std::to_string(b) / ("n" + std::to_string(f)));
            if (f == 0) fs::create_hard_link(file, tree / "a7" / ("third" + std::to_string(b)));
        }
    WalkOptions plain;
    // The pairs compare bytes first; every linked file is at least 1 byte, so extra names make the
    // total strictly larger.
    EXPECT_GT(walk_tree(tree, plain, SizeVisitor{}).acc, unique) << "without a set, every name counts";
    for (bool parallel : {false, true, true}) {
        // A fresh set on each iteration, so one run's names cannot hide files from the next.
        SeenFiles seen;
        WalkOptions o;
        o.parallel = parallel;
        o.seen_files = &seen;
        EXPECT_EQ(walk_tree(tree, o, SizeVisitor{}).acc, unique) << "parallel=" << parallel;
        // A second walk sharing the set finds nothing new in the linked files.
        EXPECT_EQ(walk_tree(tree / "names", o, SizeVisitor{}).acc, (SizeVisitor::Acc{0, 0}));
        // A linked file given as the root also consults the set and counts as nothing.
        EXPECT_EQ(walk_tree(tree / "names" / "0" / "n0", o, SizeVisitor{}).acc, (SizeVisitor::Acc{0, 0}));
    }
}

// A bind mount shows a folder a second time; the walk reaches each once: a
// folder of the tree bound inside it, the tree bound inside itself, a folder
// holding the tree bound inside it.
TEST(DirWalk, FoldersShownAgainByBindMountsAreWalkedOnce) {
    TempDir tmp;
    const fs::path tree = tmp / "tree";
    make_wide_tree(tree);
    const auto unique = walk_tree(tree, WalkOptions{}, SizeVisitor{}).acc;
    write_file(tmp / "outside" / "data", 5000);
    test::ScopedMounts binds;
    // Only the first bind skips the test on failure; once one bind works, later failures are real
    // errors.
    if (!binds.bind(tree / "a3", tree / "a0" / "again")) GTEST_SKIP() << binds.error();
    ASSERT_TRUE(binds.bind(tree, tree / "a5" / "self")) << binds.error();
    // Shows tmp, and so the tree itself and "outside", a further time from inside the tree.
    ASSERT_TRUE(binds.bind(tmp.path(), tree / "holder")) << binds.error();
    ASSERT_TRUE(binds.bind(tmp / "outside", tree / "from-outside")) << binds.error();
    ASSERT_TRUE(binds.bind(tmp / "outside", tree / "from-outside-again")) << binds.error();
    for (bool parallel : {false, true}) {
        WalkOptions o;
        o.parallel = parallel;
        // The folder bound in from outside the tree is part of it, once.
        EXPECT_EQ(walk_tree(tree, o, SizeVisitor{}).acc,
                  (SizeVisitor::Acc{unique.first + 5000, unique.second + 1}))
            << "parallel=" << parallel;
        // Walked from the place a bind mount shows, the mount is the root.
        EXPECT_EQ(walk_tree(tree / "a0" / "again", o, SizeVisitor{}).acc,
                  walk_tree(tree / "a3", o, SizeVisitor{}).acc);
    }
}

TEST(DirWalk, LinksAreNotFollowedBelowTheRoot) {
    TempDir tmp;
    write_file(tmp / "big", 1000000);
    write_file(tmp / "t" / "a", 100);
    write_file(tmp / "t" / "sub" / "b", 50);
    fs::create_symlink(tmp / "big", tmp / "t" / "link");
    fs::create_directory_symlink(tmp / "t" / "sub", tmp / "t" / "dirlink");
    fs::create_symlink(tmp / "nowhere", tmp / "t" / "broken");
    fs::create_directory_symlink(tmp / "t", tmp / "rootlink");

    auto r = walk_tree(tmp / "t", WalkOptions{}, SizeVisitor{});
    // 100 + 50 bytes in two files: "link" is not regular, and "dirlink" is not entered, or b would
    // count twice.
    EXPECT_EQ(r.acc, (std::pair<uint64_t, uint64_t>{150, 2}));
    // A link at the starting path is followed; without follow_root_link it is a plain entry.
    EXPECT_EQ(walk_tree(tmp / "rootlink", WalkOptions{}, SizeVisitor{}).acc, r.acc);
    WalkOptions no_root_follow;
    no_root_follow.follow_root_link = false;
    // The root link becomes a plain entry of type File; a symlink is not regular, so it adds no
    // count.
    auto nf = walk_tree(tmp / "rootlink", no_root_follow, SizeVisitor{});
    EXPECT_EQ(nf.root, WalkRoot::File);
    EXPECT_EQ(nf.acc.second, 0u);

    auto missing = walk_tree(tmp / "nope", WalkOptions{}, SizeVisitor{});
    EXPECT_EQ(missing.root, WalkRoot::Missing);
    auto file = walk_tree(tmp / "big", WalkOptions{}, SizeVisitor{});
    EXPECT_EQ(file.root, WalkRoot::File);
    // A regular file as the root is reported once, with its own size.
    EXPECT_EQ(file.acc, (std::pair<uint64_t, uint64_t>{1000000, 1}));
}

TEST(DirWalk, FollowLinksReportsTargetsUnderTheLinkPath) {
    TempDir tmp;
    write_file(tmp / "elsewhere" / "big", 4096);
    write_file(tmp / "home" / "plain", 10);
    fs::create_symlink(tmp / "elsewhere" / "big", tmp / "home" / "link");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "home" / "dirlink");
    fs::create_symlink(tmp / "nowhere", tmp / "home" / "broken");
    WalkOptions o;
    // Links are stat'ed through to their targets, while e.type still names the link itself.
    o.follow_links = true;
    o.file_stat = StatDetail::WithBirth;
    struct Seen {
        std::string name;
        EntryType type;
        std::optional<EntryType> target;
        uint64_t size;
    };
    auto seen = walk_collect<Seen>(
        tmp / "home", o, [](const WalkEntry&) { return true; },
        [](const WalkEntry& e) -> std::optional<Seen> {
            return Seen{std::string(e.name), e.type,
                        e.stat ? std::optional<EntryType>(e.stat->type) : std::nullopt,
                        e.stat ? e.stat->size : 0};
        });
    // Four entries: "dirlink"'s target is described but not listed, or "big" would appear a second
    // time.
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& s : seen) {
        if (s.name == "link") {
            EXPECT_EQ(s.type, EntryType::Symlink);
            EXPECT_EQ(s.target, EntryType::Regular);
            EXPECT_EQ(s.size, 4096u);
        } else if (s.name == "dirlink") {
            EXPECT_EQ(s.target, EntryType::Directory);  // reported, never entered
        } else if (s.name == "broken") {
            // A link to nothing has no stat at all.
            EXPECT_EQ(s.target, std::nullopt);
        } else {
            EXPECT_EQ(s.name, "plain");
            EXPECT_EQ(s.size, 10u);
        }
    }
}

TEST(DirWalk, DepthLimitAndPruningDecideWhatIsEntered) {
    TempDir tmp;
    write_file(tmp / "x" / "caches" / "inner" / "f", 5);
    write_file(tmp / "x" / "y" / "z" / "w" / "f", 5);
    WalkOptions o;
    // x is at depth 1, caches and y at 2, inner and z at 3; w at 4 is never listed.
    o.max_depth = 3;
    // Folders offered to the enter predicate carry a stat, which stats_seen checks.
    o.dir_stat = StatDetail::Basic;
    std::atomic<int> stats_seen{0};
    EventVisitor v;
    v.enter_fn = [&](const WalkEntry& d) {
        if (d.stat && d.stat->type == EntryType::Directory && d.stat->ino != 0) ++stats_seen;
        // Returning false still lists "caches" but does not descend, so "inner" never appears.
        return d.name != "caches";  // list the match, do not descend below it
    };
    auto r = walk_tree(tmp.path(), o, v);
    std::string root = tmp.path().string();
    std::vector<std::string> expected_dirs = {"dir " + root + "/x/caches 2 -", "dir " + root + "/x/y/z 3 -"};
    std::vector<std::string> dirs;
    for (const auto& ev : r.acc)
        if (ev.rfind("dir ", 0) == 0)
            dirs.push_back(ev);
        else
            EXPECT_EQ(ev.find("/w"), std::string::npos) << ev;
    // Sorted so the check does not depend on which of the two folders comes first.
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ(dirs, expected_dirs);
    // Three folders reach the predicate; "z" at the limit is reported without being asked about.
    EXPECT_EQ(stats_seen.load(), 3);  // x, caches, y: z lies at the limit and is not asked about
}

// Creates a chain of `levels` folders named "d" with a file at the bottom,
// relative to descriptors (the full path is far beyond PATH_MAX).
void make_chain(const fs::path& root, int levels) {
    // Works relative to descriptors because the full path would pass PATH_MAX; at most three
    // descriptors are open at once.
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0);
        // i = 0, 100, …, 9900 gives 100 side folders, each with a 2-byte file.
        if (i % 100 == 0) {  // side folders with a file, so ancestors have more to open
            ASSERT_EQ(::mkdirat(fd, "side", 0755), 0);
            int s = ::openat(fd, "side", O_RDONLY | O_DIRECTORY);
            int f = ::openat(s, "f", O_WRONLY | O_CREAT, 0644);
            ASSERT_EQ(::write(f, "xy", 2), 2);
            ::close(f);
            ::close(s);
        }
        ::close(fd);
        // Moves down a level; the parent's descriptor was closed just above.
        fd = next;
    }
    int f = ::openat(fd, "bottom", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(f, "abc", 3), 3);
    ::close(f);
    ::close(fd);
}

// Removes a chain too deep for path-based removal, bottom-up through "..".
void remove_chain(const fs::path& root) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    int depth = 0;
    for (;;) {
        ::unlinkat(fd, "bottom", 0);
        int s = ::openat(fd, "side", O_RDONLY | O_DIRECTORY);
        if (s >= 0) {
            ::unlinkat(s, "f", 0);
            ::close(s);
            ::unlinkat(fd, "side", AT_REMOVEDIR);
        }
        int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        // No "d" child: this is the deepest level, and the climb back up starts here.
        if (next < 0) break;
        ::close(fd);
        fd = next;
        ++depth;
    }
    while (depth-- > 0) {
        // Climbs through ".." because the path from the root is too long to name; each level's
        // now-empty "d" child is removed on the way.
        int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = up;
        ::unlinkat(fd, "d", AT_REMOVEDIR);
    }
    ::close(fd);
}

int open_descriptors() {
    int n = 0;
    // Counts /proc/self/fd entries, including the descriptor the iterator itself holds; that one
    // extra is there in every sample, so it cancels in differences.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(DirWalk, TenThousandLevelChainWithFewDescriptors) {
    // Removing a deep chain is slow on a disk-backed file system; memory is quick.
    std::optional<test::ScopedEnv> shm;
    // Placed before TempDir, so the folder is created under /dev/shm and is removed before TMPDIR
    // is restored.
    if (fs::is_directory("/dev/shm")) shm.emplace("TMPDIR", "/dev/shm");
    TempDir tmp;
    make_chain(tmp.path(), 10000);
    int before = open_descriptors();
    std::atomic<int> peak{0};
    // Samples the open descriptors on every file event, then adds the file like SizeVisitor does.
    struct Visitor : SizeVisitor {
        std::atomic<int>* peak;
        void file(Acc& a, const WalkEntry& e) const {
            int now = open_descriptors();
            int old = peak->load();
            // compare_exchange_weak reloads old on failure; the loop ends once the stored peak is
            // at least now.
            while (now > old && !peak->compare_exchange_weak(old, now)) {
            }
            SizeVisitor::file(a, e);
        }
    };
    Visitor v;
    v.peak = &peak;
    auto r = walk_tree(tmp.path(), WalkOptions{}, v);
    // The bottom file's 3 bytes plus 100 side files of 2 bytes: 203 bytes in 101 files.
    EXPECT_EQ(r.acc, (std::pair<uint64_t, uint64_t>{3 + 2 * 100, 101}));
    // At most 40 descriptors above the baseline, for a walk 10000 levels deep.
    EXPECT_LE(peak.load() - before, 40) << "descriptors open at once during the walk";
    // Empties the chain, which is too deep to remove by path, before TempDir cleans up its root.
    remove_chain(tmp.path());
}

// Skipped, and counted and named where the options ask: the folder below
// the root and, walked on its own, the root itself.
TEST(DirWalk, UnreadableFolderIsSkippedAndCounted) {
    TempDir tmp;
    write_file(tmp / "t" / "ok", 10);
    write_file(tmp / "t" / "locked" / "secret", 99);
    // tmp, t and ok get every permission, so the unprivileged account used when running as root
    // can reach them.
    fs::permissions(tmp.path(), fs::perms::all);
    fs::permissions(tmp / "t", fs::perms::all);
    fs::permissions(tmp / "t" / "ok", fs::perms::all);
    // Unreadable even to its owner; root ignores this, hence the switch to another account below.
    fs::permissions(tmp / "t" / "locked", fs::perms::none);
    // Walks from t, with the locked folder below the root, and then from the locked folder itself,
    // each with a fresh collector; all results go into one string so they can come back from a
    // forked child.
    auto walk = [&] {
        std::string out;
        for (const fs::path& root : {tmp / "t", tmp / "t" / "locked"}) {
            UnreadableFolders unreadable;
            WalkOptions o;
            o.parallel = false;  // the forked child has no thread pool
            o.unreadable = &unreadable;
            auto r = walk_tree(root, o, EventVisitor{});
            for (const auto& ev : r.acc) out += ev + "\n";
            const UnreadableSummary summary = unreadable.summary();
            out += "unreadable " + std::to_string(summary.count);
            for (const auto& path : summary.paths) out += " " + path;
            out += "\n";
        }
        return out;
    };
    std::string root = (tmp / "t").string();
    std::string expected_unlisted = "leave " + root + "/locked unlisted\n";
    std::string out;
    if (test::running_as_root()) {
        auto r = test::run_body_as_nobody(walk);
        ASSERT_TRUE(r.has_value()) << "could not drop privileges";
        out = *r;
    } else {
        out = walk();
    }
    EXPECT_NE(out.find("file " + root + "/ok 1 10\n"), std::string::npos) << out;
    EXPECT_NE(out.find(expected_unlisted), std::string::npos) << out;
    // The locked folder's content must never be listed.
    EXPECT_EQ(out.find("secret"), std::string::npos) << out;
    // Both walks count one unreadable folder and name it.
    EXPECT_NE(out.find("unreadable 1 " + root + "/locked\nunreadable 1 " + root + "/locked\n"), std::string::npos)
        << out;
}

TEST(UnreadableFoldersCollector, NamesTheFirstFewByPathAndCountsEachOnce) {
    UnreadableFolders unreadable;
    // Eight adds with "/h/a" twice: 7 distinct folders.
    for (const char* path : {"/h/g", "/h/a", "/h/f", "/h/b", "/h/e", "/h/c", "/h/d", "/h/a"}) unreadable.add(path);
    const UnreadableSummary summary = unreadable.summary();
    EXPECT_EQ(summary.count, 7u);
    // The names kept are the five that sort first, not the first five added.
    EXPECT_EQ(summary.paths, (std::vector<std::string>{"/h/a", "/h/b", "/h/c", "/h/d", "/h/e"}));
}

TEST(DirEntries, ListingAndMetadataPrimitives) {
    TempDir tmp;
    write_file(tmp / "dir" / "a", 12);
    fs::create_directory(tmp / "dir" / "sub");
    fs::create_symlink("a", tmp / "dir" / "l");
    auto listing = list_dir(tmp / "dir", false);
    ASSERT_TRUE(listing.has_value());
    std::map<std::string, EntryType> types;
    for (const auto& e : *listing) types[e.name] = e.type;
    EXPECT_EQ(types,
              (std::map<std::string, EntryType>{
                  {"a", EntryType::Regular}, {"sub", EntryType::Directory}, {"l", EntryType::Symlink}}));
    // A regular file is not opened as a folder.
    EXPECT_FALSE(open_dir(tmp / "dir" / "a"));
    fs::create_directory_symlink(tmp / "dir", tmp / "dl");
    // The second argument decides whether a link at the path is followed: off, opening fails; on,
    // the folder opens.
    EXPECT_FALSE(open_dir(tmp / "dl", false));
    EXPECT_TRUE(open_dir(tmp / "dl", true));
    UniqueFd fd = open_dir(tmp / "dir");
    // false describes the link "l" itself; true describes its target "a", a 12-byte regular file.
    auto own = stat_at(fd.get(), "l", false);
    auto target = stat_at(fd.get(), "l", true);
    ASSERT_TRUE(own && target);
    EXPECT_EQ(own->type, EntryType::Symlink);
    EXPECT_EQ(target->type, EntryType::Regular);
    EXPECT_EQ(target->size, 12u);
    // A missing path gives an empty result rather than a failure.
    EXPECT_FALSE(stat_path(tmp / "nope", true).has_value());
    EXPECT_FALSE(list_dir(tmp / "nope", true).has_value());
}

}  // namespace
}  // namespace pelmora::platform
