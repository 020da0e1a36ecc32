// `pelmora usage` against what `du -sb` counts for the files (each file once,
// by apparent size, no link followed, one file system).
#include "overview/disk_usage.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "platform/process.hpp"
#include "support/fixtures.hpp"
#include "support/scoped_mounts.hpp"

namespace pelmora::overview {
namespace {

using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

// The file part of `du -sb DIR`: the apparent sizes of the regular files
// `find -xdev` reaches, each (inode, device) once.
uint64_t du_file_part(const fs::path& dir) {
    auto run = platform::run_process({"find", dir.string(), "-xdev", "-type", "f", "-printf", "%s %i %D\\n"},
                                     std::chrono::seconds(120));
    EXPECT_TRUE(run && run->success()) << (run ? run->err : run.error());
    if (!run) return 0;
    std::set<std::pair<uint64_t, uint64_t>> seen;
    uint64_t total = 0;
    std::istringstream in(run->out);
    uint64_t size = 0, ino = 0, dev = 0;
    while (in >> size >> ino >> dev)
        if (seen.emplace(ino, dev).second) total += size;
    return total;
}

const DirectoryInfo* child(const DirectoryInfo& folder, const std::string& name) {
    for (const auto& c : folder.children)
        if (c.name == name) return &c;
    ADD_FAILURE() << "no " << name << " in " << folder.path;
    return nullptr;
}

// d/ holds 100 + 50 + 25 + 5 bytes in four files, a second name of one of
// them in the same folder, a third in another, links to a big file and to a
// folder of big files (not followed), and an empty folder.
struct UsageTree {
    TempDir tmp;
    fs::path d = tmp / "d";
    UsageTree() {
        write_file(tmp / "elsewhere" / "big", 1'000'000);
        write_file(d / "a", 100);
        write_file(d / "s" / "b", 50);
        fs::create_hard_link(d / "s" / "b", d / "s" / "b-too");
        write_file(d / "s" / "t" / "c", 25);
        write_file(d / "s" / "t" / "deep" / "e", 5);
        fs::create_hard_link(d / "s" / "t" / "deep" / "e", d / "s" / "t" / "e-too");
        fs::create_symlink(tmp / "elsewhere" / "big", d / "s" / "big-link");
        fs::create_directory_symlink(tmp / "elsewhere", d / "s" / "t" / "folder-link");
        fs::create_directories(d / "empty");
    }
};

TEST(DiskUsage, EqualsTheFilePartOfDuAndEveryFolderHasOneSizeAtEveryDepth) {
    UsageTree tree;
    ASSERT_EQ(du_file_part(tree.d), 180u);
    for (uint32_t depth : {0u, 1u, 2u, 3u, 9u}) {
        auto r = measure_usage(UsageQuery{tree.d.string(), depth, false});
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->size, 180u) << "depth " << depth;
        EXPECT_EQ(r->file_count, 4u) << "depth " << depth;
        EXPECT_TRUE(r->is_dir);
        EXPECT_EQ(r->name, "d");
        if (depth == 0) {
            EXPECT_TRUE(r->children.empty());
            continue;
        }
        // Largest first; links and second names are not listed.
        std::vector<std::string> names;
        for (const auto& c : r->children) names.push_back(c.name);
        EXPECT_EQ(names, (std::vector<std::string>{"a", "s", "empty"})) << "depth " << depth;
        const DirectoryInfo* s = child(*r, "s");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(std::tie(s->size, s->file_count), std::make_tuple(uint64_t{80}, uint64_t{3})) << depth;
        EXPECT_EQ(s->children.empty(), depth == 1) << "depth " << depth;
        if (depth >= 2) {
            const DirectoryInfo* t = child(*s, "t");
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->size, 30u) << "depth " << depth;
            EXPECT_EQ(t->path, (tree.d / "s" / "t").string());
        }
    }
}

TEST(DiskUsage, AFileAtTheRootAndAMissingPath) {
    UsageTree tree;
    auto file = measure_usage(UsageQuery{(tree.d / "a").string(), 2, false});
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(std::tie(file->size, file->file_count, file->is_dir),
              std::make_tuple(uint64_t{100}, uint64_t{1}, false));
    EXPECT_TRUE(file->children.empty());
    // A link named as the folder is followed, as scan_directory does.
    fs::create_directory_symlink(tree.d, tree.tmp / "via");
    auto via = measure_usage(UsageQuery{(tree.tmp / "via").string(), 1, false});
    ASSERT_TRUE(via) << via.error();
    EXPECT_EQ(via->size, 180u);
    auto missing = measure_usage(UsageQuery{(tree.tmp / "nope").string(), 1, false});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Path does not exist: " + (tree.tmp / "nope").string());
}

// Through the command line, with what a file system without files (tmpfs
// here) and a bind mount of a folder of the tree add where root can mount them.
TEST(DiskUsage, TheCommandLineAgreesWithDu) {
    UsageTree tree;
    test::ScopedMounts mounts;
    const bool mounted =
        mounts.mount(tree.d / "s" / "ram", "tmpfs") && mounts.bind(tree.d / "s" / "t", tree.d / "t-again");
    if (mounted) write_file(tree.d / "s" / "ram" / "in-memory", 7000);
    for (const std::string depth : {"1", "2"}) {
        for (bool one_fs : {false, true}) {
            std::vector<std::string> argv = {"usage", tree.d.string(), "--depth", depth, "--json"};
            if (one_fs) argv.push_back("-x");
            auto run = test::run_pelmora(argv);
            ASSERT_EQ(run.exit_code, 0) << run.err;
            Json answer = Json::parse(run.out);
            EXPECT_EQ(answer["size"], 180) << "depth " << depth;
            EXPECT_EQ(answer["file_count"], 4) << "depth " << depth;
        }
    }
    auto table = test::run_pelmora({"usage", tree.d.string(), "--cross-file-systems"});
    ASSERT_EQ(table.exit_code, 0) << table.err;
    EXPECT_NE(table.out.find(" (total)"), std::string::npos) << table.out;
    EXPECT_EQ(table.out.find("big-link"), std::string::npos) << table.out;
    if (!mounted) GTEST_SKIP() << "checked without mounts: " << mounts.error();
}

}  // namespace
}  // namespace pelmora::overview
