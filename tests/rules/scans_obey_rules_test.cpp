// Every scan leaves out what the user's rules exclude, and never opens an
// excluded folder; the explorer shows it marked; reference copies are kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "disk_explorer/explorer_scan.hpp"
#include "disk_explorer/scan_plan.hpp"
#include "duplicates/duplicate_scan.hpp"
#include "junk/junk_scan.hpp"
#include "large_files/large_file_scan.hpp"
#include "overview/directory_scan.hpp"
#include "overview/home_breakdown.hpp"
#include "platform/dir_walk.hpp"
#include "platform/mounts.hpp"
#include "support/fixtures.hpp"
#include "support/run_as_user.hpp"

namespace pelmora {
namespace {

using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;

constexpr uint64_t kMiB = 1'048'576;

// A home with the same 2 MiB content in several places, some covered by the rules.
struct RulesFixture {
    TempDir tmp;
    TempDir no_tools;
    fs::path home = tmp / "home";
    ScopedEnv home_env{"HOME", home.string()};
    ScopedEnv config_env{"XDG_CONFIG_HOME", (home / ".config").string()};
    ScopedEnv path_env{"PATH", no_tools.path().string()};
    UserRules rules;

    RulesFixture() {
        const std::string content = test::random_bytes(2 * kMiB, 7);
        for (const char* rel : {"Downloads/copy.bin", "Documents/copy.bin", "Documents/archive/copy.bin",
                                "Documents/disc.iso", "Downloads/disc.iso", "Downloads/Steam/copy.bin"})
            test::write_text(home / rel, content);
        test::write_file(home / ".cache" / "thumbs" / "t.png", 5000);
        test::write_file(home / ".cache" / "fonts" / "f.cache", 5000);
        rules.excluded_folders = {(home / "Documents/archive").string()};
        rules.excluded_patterns = {"*.iso", "Steam", "thumbs"};
    }

    bool covered(const std::string& path) const {
        return path.find("/archive") != std::string::npos || path.ends_with(".iso") ||
               path.find("/Steam") != std::string::npos || path.find("/thumbs") != std::string::npos;
    }
};

TEST(RulesScans, EveryFileScanLeavesOutWhatTheRulesCover) {
    RulesFixture f;
    const ScanControl control{.rules = &f.rules};
    std::vector<std::string> listed;

    auto large = large_files::scan_large_files_sync(1, control);
    ASSERT_TRUE(large) << large.error();
    for (const auto& file : large->files) listed.push_back(file.path);
    EXPECT_EQ(large->total_count, 2u);  // the two plain copies

    auto dupes = duplicates::scan_duplicate_files_sync(1, control);
    ASSERT_TRUE(dupes) << dupes.error();
    ASSERT_EQ(dupes->total_groups, 1u);
    EXPECT_EQ(dupes->groups[0].file_count, 2u);
    for (const auto& file : dupes->groups[0].files) listed.push_back(file.path);

    auto junk = junk::scan_junk_files_sync({}, control);
    ASSERT_TRUE(junk) << junk.error();
    bool fonts_listed = false;
    for (const auto& category : junk->categories)
        for (const auto& item : category.items) {
            listed.push_back(item.path);
            fonts_listed = fonts_listed || item.path.ends_with("/fonts");
        }
    EXPECT_TRUE(fonts_listed);  // the fixture does reach the junk scan
    for (const auto& path : listed) EXPECT_FALSE(f.covered(path)) << path;

    // Without the rules the same scans do list them: the fixture proves something.
    auto unruled = large_files::scan_large_files_sync(1, ScanControl{});
    ASSERT_TRUE(unruled);
    EXPECT_EQ(unruled->total_count, 6u);
}

// The listings measure what the rules leave in, at every depth: what they
// cover is neither listed nor counted in the folders above it.
TEST(RulesScans, DirectoryListingsLeaveOutWhatTheRulesCover) {
    RulesFixture f;
    const uint64_t kept_bytes = 4 * kMiB + 5000;  // the two plain copies and the font cache
    for (uint32_t depth : {0u, 1u, 2u, 6u}) {
        SCOPED_TRACE(depth);
        auto answer = overview::scan_directory_command(f.home.string(), depth, nullptr, &f.rules);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ((*answer)["size"], kept_bytes);
        EXPECT_EQ((*answer)["file_count"], 3u);
        std::function<void(const Json&)> visit = [&](const Json& record) {
            EXPECT_FALSE(f.covered(record["path"].get<std::string>())) << record["path"];
            for (const Json& child : record["children"]) visit(child);
        };
        visit(*answer);
    }
    auto unruled = overview::scan_directory_command(f.home.string(), 1);
    ASSERT_TRUE(unruled);
    EXPECT_EQ((*unruled)["file_count"], 8u);  // the fixture does hold what the rules cover

    auto excluded_root =
        overview::scan_directory_command((f.home / "Documents/archive").string(), 1, nullptr, &f.rules);
    ASSERT_FALSE(excluded_root);
    EXPECT_EQ(excluded_root.error(), (f.home / "Documents/archive").string() + " is excluded by your rules");

    // The home breakdown: an excluded place is not a row, and a row does not
    // count what the rules cover below it.
    UserRules rules = f.rules;
    rules.excluded_folders.push_back((f.home / "Documents").string());
    auto home = overview::analyze_home_directory(nullptr, &rules);
    ASSERT_TRUE(home) << home.error();
    std::map<std::string, uint64_t> rows;
    for (const auto& row : home->top_directories) rows[row.name] = row.size;
    EXPECT_FALSE(rows.contains("Documents"));
    EXPECT_EQ(rows["Downloads"], 2 * kMiB);
    auto unruled_home = overview::analyze_home_directory();
    ASSERT_TRUE(unruled_home);
    rows.clear();
    for (const auto& row : unruled_home->top_directories) rows[row.name] = row.size;
    EXPECT_EQ(rows["Documents"], 6 * kMiB);
}

TEST(RulesScans, ExcludedFoldersAreNeverOpened) {
    if (!test::running_as_root()) GTEST_SKIP() << "needs root to run the walks as another account";
    // As an ordinary account a folder it may not read is counted as unreadable
    // once opened; excluded, it costs nothing at all, not even as the root.
    TempDir tmp;
    ::chmod(tmp.path().c_str(), 0755);
    fs::create_directories(tmp / "tree" / "locked");
    fs::create_directories(tmp / "tree" / "open");
    ::chmod((tmp / "tree" / "locked").c_str(), 0);
    const std::string tree = (tmp / "tree").string(), locked = (tmp / "tree" / "locked").string();

    auto unreadable_after_walk = [&](const std::string& root, const UserRules* rules) {
        return test::run_body_as_nobody([&] {
            struct Count {
                using Acc = int;
                void file(int&, const platform::WalkEntry&) const {}
                void child(int&, int&&, const platform::WalkEntry&, bool) const {}
                void merge(int&, int&&) const {}
            };
            UnreadableFolders unreadable;
            platform::NonDiskMounts none;
            platform::WalkOptions options;
            options.parallel = false;
            options.skipped_mounts = &none;
            options.unreadable = &unreadable;
            options.leave_out = rules;
            auto walked = platform::walk_tree(root, options, Count{});
            return std::to_string(unreadable.summary().count) +
                   (walked.root == platform::WalkRoot::Missing ? " missing" : "");
        });
    };
    const UserRules by_folder{{locked}, {}, {}};
    const UserRules by_pattern{{}, {"lock*"}, {}};
    EXPECT_EQ(unreadable_after_walk(tree, nullptr), "1");  // the account really is refused
    EXPECT_EQ(unreadable_after_walk(tree, &by_folder), "0");
    EXPECT_EQ(unreadable_after_walk(tree, &by_pattern), "0");
    EXPECT_EQ(unreadable_after_walk(locked, &by_folder), "0 missing");
}

TEST(RulesScans, ExplorerShowsExcludedFoldersMarkedWithoutEnteringThem) {
    RulesFixture f;
    disk_explorer::ScanEnvironment env;
    env.volumes.home = f.home;
    env.volumes.mounts = platform::parse_mountinfo("1 0 8:1 / / rw - ext4 /dev/pelmora-none rw\n");
    disk_explorer::ExplorerArgs args;
    args.target_path = (f.home / "Documents").string();
    args.min_size_mb = 0.001;
    args.user_rules = f.rules;
    auto result = disk_explorer::scan_disk_for_explorer(args, env, {});
    ASSERT_TRUE(result) << result.error();
    const auto& items = *result->root.children;
    auto find = [&](const std::string& name) -> const disk_explorer::TreemapNode* {
        for (const auto& n : items)
            if (n.name == name) return &n;
        return nullptr;
    };
    const auto* archive = find("archive");
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(archive->excluded);
    EXPECT_TRUE(archive->is_dir);
    EXPECT_EQ(archive->size, 0u);  // never entered, so not measured
    EXPECT_FALSE(archive->children.has_value());
    EXPECT_EQ(Json(*archive)["excluded"], true);
    // Plain files are not top-level items of a folder target; the folder's own tree shows them.
    args.target_path = f.home.string();
    auto home = disk_explorer::scan_disk_for_explorer(args, env, {});
    ASSERT_TRUE(home);
    bool iso_marked = false, copy_plain = false;
    std::function<void(const disk_explorer::TreemapNode&)> visit = [&](const disk_explorer::TreemapNode& n) {
        if (n.name == "disc.iso") iso_marked = n.excluded && n.size > 0;
        if (n.path == (f.home / "Downloads/copy.bin").string()) copy_plain = !n.excluded;
        if (n.children)
            for (const auto& c : *n.children) visit(c);
    };
    visit(home->root);
    EXPECT_TRUE(iso_marked);  // measured as any file, marked excluded
    EXPECT_TRUE(copy_plain);
}

TEST(RulesScans, ReferenceCopiesAreComparedMarkedAndNeverTheOnlyCopies) {
    RulesFixture f;
    const std::string other = test::random_bytes(2 * kMiB, 8);
    // A group with every copy in reference folders offers nothing: not listed.
    test::write_text(f.home / "Pictures/library/a.raw", other);
    test::write_text(f.home / "Pictures/library/b.raw", other);
    // A reference folder outside every root is compared too.
    test::write_text(f.tmp / "external/photos/copy.bin", test::read_text(f.home / "Downloads/copy.bin"));
    UserRules rules{{}, {}, {(f.home / "Pictures/library").string(), (f.tmp / "external/photos").string()}};
    auto dupes = duplicates::scan_duplicate_files_sync(1, ScanControl{.rules = &rules});
    ASSERT_TRUE(dupes) << dupes.error();
    ASSERT_EQ(dupes->total_groups, 1u);
    std::map<std::string, bool> marked;
    for (const auto& file : dupes->groups[0].files) marked[file.path] = file.in_reference_folder;
    EXPECT_EQ(marked.size(), 7u);  // six in the home, one outside
    EXPECT_EQ(marked[(f.tmp / "external/photos/copy.bin").string()], true);
    EXPECT_EQ(marked[(f.home / "Downloads/copy.bin").string()], false);
}

}  // namespace
}  // namespace pelmora
