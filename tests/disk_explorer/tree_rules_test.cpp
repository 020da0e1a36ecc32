// The explorer's tree rules over in-memory trees: the measured fold and its
// replay against a direct transcription of the walk they stand for (one that
// measures every subtree again at every level).
#include "disk_explorer/tree_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "disk_explorer/folder_color.hpp"
#include "disk_explorer/format_number.hpp"
#include "disk_explorer/item_walk.hpp"
#include "disk_explorer/path_text.hpp"
#include "overview/format_bytes.hpp"

namespace pelmora::disk_explorer {
namespace {

struct Fake {
    enum Type { File, Dir, Link } type = File;
    std::string name;
    uint64_t size = 0;  // a file's allocated bytes (a multiple of 512)
    uint64_t ino = 0;   // a folder's identity; copies (bind mounts) share it
    std::vector<Fake> children;
};

Fake F(std::string name, uint64_t size) {
    return {Fake::File, std::move(name), size, 0, {}};
}
Fake D(std::string name, std::vector<Fake> children = {}) {
    return {Fake::Dir, std::move(name), 0, 0, std::move(children)};
}
Fake L(std::string name) {
    return {Fake::Link, std::move(name), 0, 0, {}};
}

void number_folders(Fake& node, uint64_t& next) {
    if (node.type == Fake::Dir && node.ino == 0) node.ino = ++next;
    for (auto& c : node.children) number_folders(c, next);
}

// Drives the visitor the way the walker does on one thread.
MeasuredFolder fold(const MeasureVisitor& visitor, const Fake& dir, const std::string& path, uint32_t depth) {
    MeasuredFolder acc;
    for (const Fake& c : dir.children) {
        std::string p = join_path(path, c.name);
        platform::FileStat st;
        st.type = c.type == Fake::Dir    ? platform::EntryType::Directory
                  : c.type == Fake::Link ? platform::EntryType::Symlink
                                         : platform::EntryType::Regular;
        st.blocks = c.size / 512;
        st.dev = 1;
        st.ino = c.ino;
        platform::WalkEntry e{c.name, p, depth + 1, st.type, &st};
        if (c.type == Fake::Dir) {
            if (visitor.enter(e))
                visitor.child(acc, fold(visitor, c, p, depth + 1), e, true);
            else
                visitor.file(acc, e);
            continue;
        }
        e.stat = nullptr;
        if (!visitor.want(e)) continue;
        e.stat = &st;
        visitor.file(acc, e);
    }
    return acc;
}

struct Measured {
    ItemNode item;
    ScanCounts live;  // what the walk reported while it ran
};

Measured measure(const Fake& root, const std::string& path, const TreeRules& rules,
                 VisitedFolders* visited = nullptr) {
    ProgressTracker tracker(nullptr, 1);
    Measured m;
    if (visited && !visited->insert(FolderKey{1, root.ino}).second) return m;
    MeasuredFolder acc = fold(MeasureVisitor(rules, path, false, &tracker), root, path, 0);
    m.live = tracker.counts();
    m.item = folder_item_node(path, acc, true, rules, visited);
    return m;
}

TreemapNode node_of(const std::string& path, uint64_t size, bool is_dir) {
    TreemapNode n;
    auto last = last_component(path);
    n.name = std::string(last ? *last : std::string_view(path));
    n.path = path;
    n.size = size;
    n.size_formatted = overview::format_bytes(size);
    n.is_dir = is_dir;
    n.color = get_folder_color(path);
    return n;
}

// The walk as first described: get_true_size before every decision,
// scan_directory_recursive(_dedup) for every large entry.
struct Oracle {
    uint64_t threshold;
    uint32_t max_depth;
    bool dedup;
    std::set<uint64_t> visited;
    ScanCounts counts;

    static bool bundle(const Fake& n) { return n.name.ends_with(".app"); }

    static uint64_t blocks_size(const Fake& n) {
        uint64_t total = 0;
        for (const auto& c : n.children)
            if (c.type == Fake::File)
                total += c.size;
            else if (c.type == Fake::Dir)
                total += blocks_size(c);
        return total;
    }

    // (size, kind) with kind 0 = skip, 1 = file, 2 = folder
    static std::pair<uint64_t, int> true_size(const Fake& n) {
        if (n.type == Fake::Link) return {0, 0};
        if (n.type == Fake::File) return {n.size, 1};
        if (bundle(n)) return {blocks_size(n), 2};
        uint64_t total = 0;
        for (const auto& c : n.children) total += true_size(c).first;
        return {total, 2};
    }

    std::optional<TreemapNode> scan(const Fake& n, const std::string& path, uint32_t depth) {
        if (depth > max_depth || n.type == Fake::Link) return std::nullopt;
        if (n.type == Fake::Dir && dedup && !visited.insert(n.ino).second) return std::nullopt;
        if (n.type == Fake::File) {
            counts += ScanCounts{0, 1, n.size};
            if (n.size >= threshold) return node_of(path, n.size, false);
            return std::nullopt;
        }
        counts += ScanCounts{1, 0, 0};
        if (bundle(n)) {
            uint64_t size = blocks_size(n);
            counts += ScanCounts{0, 1, size};
            if (size >= threshold) return node_of(path, size, false);
            return std::nullopt;
        }
        std::vector<TreemapNode> children;
        uint64_t small_total = 0, small_count = 0, children_total = 0;
        for (const auto& c : n.children) {
            auto [size, kind] = true_size(c);
            std::string p = join_path(path, c.name);
            if (kind == 0 || size == 0) continue;
            if (size < threshold) {
                small_total += size;
                ++small_count;
                counts += kind == 2 ? ScanCounts{1, 0, size} : ScanCounts{0, 1, size};
                continue;
            }
            if (auto node = scan(c, p, depth + 1)) {
                children_total += node->size;
                children.push_back(std::move(*node));
            } else {
                children.push_back(node_of(p, size, kind == 2));
                children_total += size;
            }
        }
        std::stable_sort(children.begin(), children.end(),
                         [](const TreemapNode& a, const TreemapNode& b) { return a.size > b.size; });
        if (small_total != 0 && small_total >= threshold / 2) {
            TreemapNode small = node_of(path + "/[small items]", small_total, false);
            small.name = format_number(small_count) + " small items";
            small.color = "#4A4E5A";
            children.push_back(std::move(small));
        }
        uint64_t size = small_total + children_total;
        if (depth < 2 || size >= threshold) {
            TreemapNode node = node_of(path, size, true);
            if (!children.empty()) node.children = std::move(children);
            return node;
        }
        return std::nullopt;
    }
};

TreeRules rules_with(uint64_t threshold, uint32_t max_depth = 8, bool dedup = false) {
    TreeRules r;
    r.threshold = threshold;
    r.max_depth = max_depth;
    r.dedup_folders = dedup;
    return r;
}

Json children_json(const ItemNode& item) {
    return Json(*item.node)["children"];
}

std::vector<Fake> files(int n, uint64_t size, const std::string& prefix = "f") {
    std::vector<Fake> out;
    for (int i = 0; i < n; ++i) out.push_back(F(prefix + std::to_string(i), size));
    return out;
}

TEST(TreeRules, SmallItemsGetOneAggregateNodeFromHalfTheThreshold) {
    auto rules = rules_with(1'000'000);
    {
        Fake root = D("item", files(70, 8192));
        auto m = measure(root, "/t/item", rules);
        ASSERT_TRUE(m.item.node);
        EXPECT_EQ(m.item.node->size, 573'440u);
        Json kids = children_json(m.item);
        ASSERT_EQ(kids.size(), 1u);
        EXPECT_EQ(kids[0]["name"], "70 small items");
        EXPECT_EQ(kids[0]["path"], "/t/item/[small items]");
        EXPECT_EQ(kids[0]["size"], 573'440);
        EXPECT_EQ(kids[0]["is_dir"], false);
        EXPECT_EQ(kids[0]["color"], "#4A4E5A");
        EXPECT_EQ(m.item.counts, (ScanCounts{1, 70, 573'440}));
    }
    {
        // 245,760 bytes: under half the threshold, so no node, but still in the size.
        Fake root = D("item", files(30, 8192));
        root.children.push_back(F("big", 2'000'384));
        auto m = measure(root, "/t/item", rules);
        EXPECT_EQ(m.item.node->size, 245'760u + 2'000'384u);
        Json kids = children_json(m.item);
        ASSERT_EQ(kids.size(), 1u);
        EXPECT_EQ(kids[0]["name"], "big");
    }
    {
        Fake root = D("item", files(1234, 512));
        auto m = measure(root, "/t/item", rules_with(1000));
        EXPECT_EQ(children_json(m.item).back()["name"], "1,234 small items");
    }
}

TEST(TreeRules, AggregateIsLastAfterChildrenSortedLargestFirst) {
    Fake root = D("item", {F("b", 2'048'000), D("a", {F("x", 3'072'000)}), F("c", 2'048'000)});
    for (auto& f : files(200, 8192, "s")) root.children.push_back(f);
    auto m = measure(root, "/t/item", rules_with(1'000'000));
    Json kids = children_json(m.item);
    std::vector<std::string> names;
    for (const auto& k : kids) names.push_back(k["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "200 small items"}));
    EXPECT_EQ(kids[0]["is_dir"], true);
    EXPECT_EQ(kids[0]["children"].size(), 1u);
}

TEST(TreeRules, MaxDepthZeroListsTheItemButExpandsNothingBelow) {
    Fake root =
        D("item", {D("big", {D("deeper", {F("x", 3'072'000)})}), F("file", 2'048'000), F("small", 4096)});
    auto m = measure(root, "/t/item", rules_with(1'000'000, 0));
    Json kids = children_json(m.item);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]["name"], "big");
    EXPECT_EQ(kids[0]["is_dir"], true);
    EXPECT_EQ(kids[0]["size"], 3'072'000);
    EXPECT_TRUE(kids[0]["children"].is_null());
    EXPECT_EQ(kids[1]["name"], "file");
    EXPECT_TRUE(kids[1]["children"].is_null());
    // Items beyond the limit are in the tree but not counted; small ones are.
    EXPECT_EQ(m.item.counts, (ScanCounts{1, 1, 4096}));
    EXPECT_EQ(m.item.node->size, 3'072'000u + 2'048'000u + 4096u);
}

TEST(TreeRules, ApplicationBundlesAreSingleItemsCaseSensitively) {
    Fake root = D("item", {D("Photos.app", {D("Contents", {F("bin", 5'120'000)})}),
                           D("Photos.APP", {D("Contents", {F("bin", 5'120'000)})})});
    auto m = measure(root, "/t/item", rules_with(1'000'000));
    Json kids = children_json(m.item);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]["name"], "Photos.app");
    EXPECT_EQ(kids[0]["is_dir"], false);
    EXPECT_TRUE(kids[0]["children"].is_null());
    EXPECT_EQ(kids[1]["name"], "Photos.APP");
    EXPECT_EQ(kids[1]["is_dir"], true);
    EXPECT_EQ(kids[1]["children"][0]["name"], "Contents");
    // The bundle is one folder and one file; Photos.APP, Contents and bin are three entries.
    EXPECT_EQ(m.item.counts, (ScanCounts{1 + 1 + 2, 1 + 1, 2 * 5'120'000}));
}

TEST(TreeRules, TopLevelItemBelowTheThresholdIsKept) {
    Fake root = D("item", {F("a", 4096), D("sub", {F("b", 4096)})});
    auto m = measure(root, "/t/item", rules_with(1'000'000));
    ASSERT_TRUE(m.item.node);
    EXPECT_EQ(m.item.node->size, 8192u);
    EXPECT_EQ(m.item.node->is_dir, true);
    EXPECT_FALSE(m.item.node->children) << "4 KB of small items is under half the threshold";
    EXPECT_EQ(m.item.counts, (ScanCounts{2, 1, 8192}));
}

TEST(TreeRules, EmptyFoldersZeroBlockFilesAndLinksAreIgnored) {
    Fake root = D("item", {D("empty"), D("hollow", {D("inner"), F("sparse", 0)}), F("zero", 0), L("link"),
                           F("real", 1024)});
    auto m = measure(root, "/t/item", rules_with(1));
    Json kids = children_json(m.item);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0]["name"], "real");
    EXPECT_EQ(m.item.counts, (ScanCounts{1, 1, 1024}));
}

TEST(TreeRules, AFolderReachedAgainIsALeafOfItsMeasuredSize) {
    Fake shared = D("shared", {D("inner", {F("x", 2'048'000)}), D("bundle.app", {F("y", 2'048'000)})});
    Fake first = D("first", {shared});
    Fake second = D("second", {shared});
    uint64_t next = 0;
    number_folders(shared, next);
    first.children[0] = shared;
    second.children[0] = shared;
    number_folders(first, next);
    number_folders(second, next);

    auto rules = rules_with(1'000'000, 8, true);
    VisitedFolders visited;
    auto a = measure(first, "/a", rules, &visited);
    auto b = measure(second, "/b", rules, &visited);
    Json kid_a = children_json(a.item)[0];
    Json kid_b = children_json(b.item)[0];
    EXPECT_FALSE(kid_a["children"].is_null());
    EXPECT_EQ(kid_b["name"], "shared");
    EXPECT_EQ(kid_b["is_dir"], true);
    EXPECT_TRUE(kid_b["children"].is_null());
    EXPECT_EQ(kid_b["size"], 4'096'000);
    EXPECT_EQ(b.item.counts, (ScanCounts{1, 0, 0})) << "nothing below the second path is counted";
    // The same folder as a top-level item again yields nothing at all.
    auto again = measure(shared, "/shared", rules, &visited);
    EXPECT_FALSE(again.item.node);
}

// Random trees, thresholds and depth limits against the direct transcription.
Fake random_tree(std::mt19937& rng, int depth, uint64_t threshold, std::vector<Fake*>& dirs) {
    static const char* kNames[] = {"a", "B", "c.app", "D.APP", ".app", "Docs", "x", "y", "z", "Music"};
    const uint64_t t = threshold / 512 * 512;
    const uint64_t sizes[] = {0, 512, 4096, 8192, t > 512 ? t - 512 : 0, t, t + 512, 3 * t + 1024, 40960};
    Fake dir = D("");
    int n = std::uniform_int_distribution<int>(0, depth > 0 ? 6 : 4)(rng);
    for (int i = 0; i < n; ++i) {
        std::string name = std::string(kNames[rng() % 10]) + std::to_string(i);
        if (rng() % 3 == 0) name = kNames[rng() % 10] + std::string();
        int pick = static_cast<int>(rng() % 10);
        if (pick < 5 || depth == 0)
            dir.children.push_back(F(name, sizes[rng() % 9]));
        else if (pick < 6)
            dir.children.push_back(L(name));
        else {
            Fake sub = random_tree(rng, depth - 1, threshold, dirs);
            sub.name = name;
            dir.children.push_back(std::move(sub));
        }
    }
    return dir;
}

TEST(TreeRules, MatchesTheDescribedWalkOnRandomTrees) {
    std::mt19937 rng(20240607);
    const uint64_t thresholds[] = {1, 1000, 8192, 20000};
    const uint32_t depths[] = {0, 1, 2, 3, 8};
    for (int round = 0; round < 400; ++round) {
        const uint64_t threshold = thresholds[rng() % 4];
        const uint32_t max_depth = depths[rng() % 5];
        const bool dedup = rng() % 2 == 0;
        std::vector<Fake*> dirs;
        std::vector<Fake> items;
        for (int i = 0; i < 3; ++i) {
            items.push_back(random_tree(rng, 4, threshold, dirs));
            items.back().name = "item" + std::to_string(i);
        }
        uint64_t next = 0;
        for (auto& item : items) number_folders(item, next);
        if (dedup) {
            // Show one folder a second time elsewhere, as a bind mount would.
            std::vector<Fake*> all;
            std::function<void(Fake&)> collect = [&](Fake& f) {
                if (f.type != Fake::Dir) return;
                all.push_back(&f);
                for (auto& c : f.children) collect(c);
            };
            for (auto& item : items) collect(item);
            Fake copy = *all[rng() % all.size()];
            copy.name = "mount";
            all[rng() % all.size()]->children.push_back(std::move(copy));
        }

        auto rules = rules_with(threshold, max_depth, dedup);
        Oracle oracle{threshold, max_depth, dedup, {}, {}};
        VisitedFolders visited;
        for (const auto& item : items) {
            const std::string path = "/r/" + item.name;
            oracle.counts = {};
            auto expected = oracle.scan(item, path, 0);
            auto m = measure(item, path, rules, dedup ? &visited : nullptr);
            SCOPED_TRACE("round " + std::to_string(round) + " " + path + " threshold " +
                         std::to_string(threshold) + " depth " + std::to_string(max_depth) +
                         (dedup ? " dedup" : ""));
            ASSERT_EQ(expected.has_value(), m.item.node.has_value());
            if (expected) {
                ASSERT_EQ(Json(*m.item.node).dump(), Json(*expected).dump());
            }
            ASSERT_EQ(m.item.counts, oracle.counts);
            if (!dedup && expected) {
                // While walking, the counts of every expanded folder but the item
                // itself were already reported.
                ScanCounts live = m.live;
                live +=
                    own_counts(fold(MeasureVisitor(rules, path, false, nullptr), item, path, 0), 0, rules);
                EXPECT_EQ(live, m.item.counts);
            }
        }
    }
}

}  // namespace
}  // namespace pelmora::disk_explorer
