// The duplicate scan on fixture homes: roots, pruning, threshold, groups and records.
#include "duplicates/duplicate_scan.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "duplicates/sha256.hpp"
#include "large_files/date_text.hpp"
#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"

namespace pelmora::duplicates {
namespace {

using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;
using test::random_bytes;

// Runs the synchronous scan with HOME set to the fixture, so roots come from that folder. The
// threshold is in kibibytes, so 1024 means 1,048,576 bytes. On failure the error text is recorded
// and an empty result is returned, so the calling test fails at its own checks rather than
// stopping here.
DuplicateScanResult scan(const fs::path& home, uint64_t min_size_kb) {
    ScopedEnv env("HOME", home.string());
    // The fingerprint store stays in the fixture.
    ScopedEnv cache("XDG_CACHE_HOME", (home / ".cache").string());
    // Both variables are set before this call because the scan reads them while it runs.
    auto result = scan_duplicate_files_sync(min_size_kb);
    EXPECT_TRUE(result.has_value()) << result.error();
    return result.value_or(DuplicateScanResult{});
}

// Each group's paths relative to the home folder, in the group's order.
std::vector<std::vector<std::string>> group_paths(const DuplicateScanResult& r, const fs::path& home) {
    // lexically_relative works on the text alone, so a folder outside the home comes out with
    // leading "../", as the user-dirs case expects.
    std::vector<std::vector<std::string>> out;
    for (const auto& g : r.groups) {
        std::vector<std::string> paths;
        for (const auto& f : g.files) paths.push_back(fs::path(f.path).lexically_relative(home).string());
        out.push_back(paths);
    }
    return out;
}

// Sets only the access time. UTIME_OMIT in the second entry leaves the modification time as
// written. The ASSERT returns only from this helper.
void set_access_time(const fs::path& path, int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Two copies of 2,097,152 bytes pass the 1024 KiB threshold and form one group. Their access times
// of 2,000,000,000 and 1,000,000,000 put the Documents copy first.
TEST(DuplicateScan, TwoCopiesInDifferentRoots) {
    TempDir home;
    std::string bytes = random_bytes(2 * 1'048'576, 1);
    test::write_text(home / "Downloads/report.pdf", bytes);
    test::write_text(home / "Documents/report copy.pdf", bytes);
    set_access_time(home / "Downloads/report.pdf", 2'000'000'000);
    set_access_time(home / "Documents/report copy.pdf", 1'000'000'000);
    auto r = scan(home.path(), 1024);
    ASSERT_EQ(r.groups.size(), 1u);
    const DuplicateGroup& g = r.groups[0];
    Sha256 expected;
    expected.update(bytes.data(), bytes.size());
    EXPECT_EQ(g.hash, to_hex(expected.finish()));
    // The group id is the first 16 hex characters of the content hash.
    EXPECT_EQ(g.id, g.hash.substr(0, 16));
    EXPECT_EQ(g.size, 2'097'152u);
    // 2,097,152 / 1,000,000 = 2.097, shown with two decimals as "2.10 MB", so the size text counts
    // decimal megabytes.
    EXPECT_EQ(g.size_formatted, "2.10 MB");
    EXPECT_EQ(g.file_count, 2u);
    // Waste is size × (file_count − 1) = 2,097,152 × 1; the first copy is not counted as waste.
    EXPECT_EQ(g.wasted_space, 2'097'152u);
    EXPECT_EQ(g.wasted_space_formatted, "2.10 MB");
    // Least recently accessed first.
    EXPECT_EQ(group_paths(r, home.path())[0],
              (std::vector<std::string>{"Documents/report copy.pdf", "Downloads/report.pdf"}));
    // The preview name follows the group's first file, here the least recently accessed one.
    EXPECT_EQ(g.preview_name, "report copy.pdf");
    const DuplicateFile& f = g.files[0];
    EXPECT_EQ(f.name, "report copy.pdf");
    EXPECT_EQ(f.size, 2'097'152u);
    EXPECT_EQ(f.icon, "\U0001F4D5");
    EXPECT_EQ(f.created, large_files::date_text(f.created_timestamp));
    EXPECT_EQ(r.total_duplicates, 2u);
    EXPECT_EQ(r.total_wasted_space, 2'097'152u);
    EXPECT_EQ(r.total_groups, 1u);

    // The three key lists fix the order of fields at result, group and file level, so reordering a
    // field in the serialised answer fails here.
    Json j = r;
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"groups", "total_duplicates", "total_wasted_space", "total_groups",
                                        "files_read", "files_from_store"}));
    keys.clear();
    for (const auto& [k, v] : j["groups"][0].items()) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "hash", "size", "size_formatted", "file_count", "wasted_space",
                                        "wasted_space_formatted", "files", "preview_name"}));
    keys.clear();
    for (const auto& [k, v] : j["groups"][0]["files"][0].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "name", "size", "size_formatted", "created",
                                              "created_timestamp", "icon", "in_reference_folder"}));
}

// The three 5000-byte copies waste 2 × 5000 = 10,000, and the two 9000-byte copies waste 9,000.
// The two Documents files are the same size but differ in content, so matching sizes alone never
// form a group. Totals: 3 + 2 = 5 files, 10,000 + 9,000 = 19,000 bytes.
TEST(DuplicateScan, GroupsSortedByWasteAndAccessTimeTiesInDiscoveryOrder) {
    TempDir home;
    std::string three = random_bytes(5000, 2);
    std::string two = random_bytes(9000, 3);
    for (const char* rel : {"Music/a.mp3", "Desktop/b.mp3", "Pictures/c.mp3"}) {
        test::write_text(home / rel, three);
        set_access_time(home / rel, 1'500'000'000);
    }
    test::write_text(home / "Movies/x.bin", two);
    test::write_text(home / "Movies/deep/y.bin", two);
    test::write_text(home / "Documents/same_size_1.bin", random_bytes(9000, 4));
    test::write_text(home / "Documents/same_size_2.bin", random_bytes(9000, 5));
    // A 1 KiB threshold lets all these files of 5000 and 9000 bytes through.
    auto r = scan(home.path(), 1);
    // Waste: 2 x 5000 = 10000 before 1 x 9000. Equal access times keep the roots' order:
    // Desktop, Pictures, Music.
    std::vector<std::vector<std::string>> expected_first = {
        {"Desktop/b.mp3", "Pictures/c.mp3", "Music/a.mp3"}};
    auto groups = group_paths(r, home.path());
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], expected_first[0]);
    EXPECT_EQ(r.groups[0].file_count, 3u);
    EXPECT_EQ(r.groups[0].wasted_space, 10'000u);
    EXPECT_EQ(r.groups[1].wasted_space, 9'000u);
    EXPECT_EQ(r.total_duplicates, 5u);
    EXPECT_EQ(r.total_wasted_space, 19'000u);
}

// 1,048,575 bytes is one byte under 1024 KiB, so only the pair of 1,048,576-byte files forms a
// group: a size equal to the threshold is kept.
TEST(DuplicateScan, ThresholdIsInclusiveInKibibytes) {
    TempDir home;
    std::string below = random_bytes(1'048'575, 6);
    std::string exact = random_bytes(1'048'576, 7);
    for (const char* root : {"Downloads", "Documents"}) {
        test::write_text(home / root / "below.bin", below);
        test::write_text(home / root / "exact.bin", exact);
    }
    auto r = scan(home.path(), 1024);
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].size, 1'048'576u);
}

// At threshold 0 the three empty files form one group with zero waste. At 1 KiB they are all below
// the threshold and no group is left.
TEST(DuplicateScan, EmptyFilesGroupOnlyWithZeroThreshold) {
    TempDir home;
    for (const char* rel : {"Documents/e1", "Documents/e2", "Desktop/e3"}) test::write_text(home / rel, "");
    auto r = scan(home.path(), 0);
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].size, 0u);
    EXPECT_EQ(r.groups[0].file_count, 3u);
    EXPECT_EQ(r.groups[0].wasted_space, 0u);
    EXPECT_EQ(r.groups[0].hash, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_TRUE(scan(home.path(), 1).groups.empty());
}

// Every path in the first list is pruned or lies outside the roots, so Documents/kept.bin has no
// partner and no group forms. Once the longer-named folders below add copies, all five form one
// group.
TEST(DuplicateScan, PrunedPlacesAndFilesOutsideTheRootsAreNeverGrouped) {
    TempDir home;
    std::string bytes = random_bytes(4096, 8);
    const char* never[] = {
        "Documents/proj/.git/objects/blob", "Documents/app/node_modules/lib.js",
        "Documents/.hidden/file.bin",       "Documents/.secret.bin",
        "Downloads/.npm/cache.bin",         "copy_in_home.bin",
        "Templates/not_a_root.bin",         "Library/Caches/x.bin",
    };
    for (const char* rel : never) test::write_text(home / rel, bytes);
    test::write_text(home / "Documents/kept.bin", bytes);
    EXPECT_TRUE(scan(home.path(), 1).groups.empty());

    // Excluded names are whole names: a longer name holding one is a folder
    // like any other, and text that only the large-file rules name does not
    // prune here.
    const char* kept[] = {"Documents/Library Backups/kept.bin", "Documents/node_modules_old/lib.js",
                          "Documents/Projects/me.github.io/kept.bin", "Documents/My.npm.notes/kept.bin"};
    for (const char* rel : kept) test::write_text(home / rel, bytes);
    // The group's order follows access times the test does not set, so the paths are sorted before
    // comparing.
    auto groups = group_paths(scan(home.path(), 1), home.path());
    ASSERT_EQ(groups.size(), 1u);
    std::ranges::sort(groups[0]);
    EXPECT_EQ(groups[0], (std::vector<std::string>{
                             "Documents/Library Backups/kept.bin", "Documents/My.npm.notes/kept.bin",
                             "Documents/Projects/me.github.io/kept.bin", "Documents/kept.bin",
                             "Documents/node_modules_old/lib.js"}));
}

// A folder the user names is searched whatever it is called; below it the
// excluded names still are.
TEST(DuplicateScan, ANamedFolderIsSearchedWhateverItsName) {
    // Roots are given directly with a 1-byte threshold. Under node_modules, a/x.js and b/x.js are
    // grouped, but c/node_modules/x.js is pruned; under .git the two objects are grouped. Both
    // cases give exactly two files.
    TempDir tmp;
    ScopedEnv cache("XDG_CACHE_HOME", (tmp / "cache").string());
    std::string bytes = random_bytes(4096, 9);
    for (const char* rel :
         {"work/node_modules/a/x.js", "work/node_modules/b/x.js", "work/node_modules/c/node_modules/x.js",
          "work/.git/objects/1", "work/.git/objects/2"})
        test::write_text(tmp / rel, bytes);
    for (const char* root : {"work/node_modules", "work/.git"}) {
        auto r = scan_duplicate_files_sync(DuplicateQuery{.min_bytes = 1, .roots = {(tmp / root).string()}});
        ASSERT_TRUE(r) << r.error();
        ASSERT_EQ(r->total_groups, 1u) << root;
        EXPECT_EQ(r->total_duplicates, 2u) << root;
    }
}

// Paths of one file (a link beside its target, a hard link, a root that is a
// link to another root) are one file: listed once, under a path no link leads
// to, and counted once in every figure. Deleting the other "copy" would
// remove the only one.
TEST(DuplicateScan, PathsOfOneFileCountOnce) {
    // Each case starts from a fresh home holding original.bin (3000 bytes), a unique other.bin
    // (2000 bytes) and an empty Music folder; make then adds the extra paths.
    struct Case {
        const char* what;
        void (*make)(const fs::path& home);  // Documents/original.bin exists already
        std::vector<std::vector<std::string>> groups;
    } cases[] = {
        {"a link beside its target",
         [](const fs::path& home) {
             fs::create_directories(home / "Downloads");
             fs::create_symlink(home / "Documents/original.bin", home / "Downloads/link.bin");
         },
         {}},
        {"a hard link",
         [](const fs::path& home) {
             fs::create_directories(home / "Desktop");
             fs::create_hard_link(home / "Documents/original.bin", home / "Desktop/hard.bin");
         },
         {}},
        {"Desktop a link to Documents",
         [](const fs::path& home) { fs::create_directory_symlink(home / "Documents", home / "Desktop"); },
         {}},
        {"Downloads a link to Documents, one real copy in Music",
         [](const fs::path& home) {
             fs::create_directory_symlink(home / "Documents", home / "Downloads");
             fs::copy_file(home / "Documents/original.bin", home / "Music/copy.bin");
         },
         {{"Documents/original.bin", "Music/copy.bin"}}},
        {"a link first found, a hard link and a real copy",
         [](const fs::path& home) {
             fs::create_directories(home / "Downloads");
             fs::create_symlink(home / "Documents/original.bin", home / "Downloads/link.bin");
             fs::create_hard_link(home / "Documents/original.bin", home / "Music/hard.bin");
             fs::copy_file(home / "Documents/original.bin", home / "Music/copy.bin");
         },
         {{"Documents/original.bin", "Music/copy.bin"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        test::write_text(home / "Documents/original.bin", random_bytes(3000, 9));
        test::write_text(home / "Documents/other.bin", random_bytes(2000, 10));
        fs::create_directories(home / "Music");
        c.make(home.path());
        DuplicateScanResult r = scan(home.path(), 1);
        auto groups = group_paths(r, home.path());
        for (auto& paths : groups) std::ranges::sort(paths);
        EXPECT_EQ(groups, c.groups);
        uint64_t files = 0;
        for (const auto& g : r.groups) {
            EXPECT_EQ(g.file_count, g.files.size());
            // Each group's count and waste must match its listed files, so a second path to the
            // same file would show up as a mismatch here.
            EXPECT_EQ(g.wasted_space, g.size * (g.files.size() - 1));
            files += g.files.size();
        }
        EXPECT_EQ(r.total_duplicates, files);
        // Every group here has the 3000-byte content, so two listed files give 3000 × 1 = 3000,
        // and no files give 0.
        EXPECT_EQ(r.total_wasted_space, 3000 * (files == 0 ? 0 : files - 1));
    }
}

// The only copy lies behind a folder link inside Music; because linked folders are not followed,
// no group forms.
TEST(DuplicateScan, LinkedFoldersBelowARootAreNotEntered) {
    TempDir home, elsewhere;
    std::string bytes = random_bytes(3000, 9);
    test::write_text(home / "Documents/original.bin", bytes);
    test::write_text(elsewhere / "folder/copy.bin", bytes);
    fs::create_directories(home / "Music");
    fs::create_symlink(elsewhere / "folder", home / "Music/folder");
    EXPECT_TRUE(scan(home.path(), 1).groups.empty());
}

// The order of a group follows the access times the files had before the
// scan, even where reading them moves those times on (a file of another user
// cannot be opened without updating it).
TEST(DuplicateScan, AccessTimesAreThoseFromBeforeTheScanRead) {
    // Root is needed so the files can belong to another user while the scan runs unprivileged.
    if (!test::running_as_root()) GTEST_SKIP() << "needs root to own files the scan reads as another user";
    TempDir home;
    for (const char* root : {"Downloads", "Documents", "Desktop"}) fs::create_directories(home / root);
    test::open_to_everyone(home.path());
    test::give_to_nobody(home.path());
    // Written by root after the hand-over, so nobody reads them as a stranger.
    std::string bytes = random_bytes(6000, 11);
    struct File {
        const char* rel;
        int64_t atime;
    } files[] = {{"Downloads/newest.bin", 1'300'000'000},
                 {"Documents/middle.bin", 1'200'000'000},
                 {"Desktop/oldest.bin", 1'100'000'000}};
    for (const File& f : files) {
        test::write_text(home / f.rel, bytes);
        // Each file gets its own access time, and all share a modification time of 1,000,000,000.
        const timespec times[2] = {{f.atime, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (home / f.rel).c_str(), times, 0), 0);
    }
    // Runs the program binary as an unprivileged user through its command form, with a 1 KiB
    // threshold, and parses the JSON it prints.
    auto run = test::run_pelmora_unprivileged({"call", "scan_duplicate_files", R"({"minSizeKb":1})"},
                                              {{"HOME", home.path().string()}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    Json answer = Json::parse(run.out);
    ASSERT_EQ(answer["groups"].size(), 1u);
    std::vector<std::string> order;
    for (const auto& f : answer["groups"][0]["files"]) {
        order.push_back(fs::path(f["path"].get<std::string>()).lexically_relative(home.path()).string());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Desktop/oldest.bin", "Documents/middle.bin",
                                               "Downloads/newest.bin"}));
    // The case shows something only where reading moved the times on.
    struct stat st {};
    ASSERT_EQ(::stat((home / "Desktop/oldest.bin").c_str(), &st), 0);
    // The skip comes after the order check, so a wrong order still fails on any file system.
    if (st.st_atim.tv_sec == 1'100'000'000) GTEST_SKIP() << "this file system keeps access times on reading";
}

// The desktop's user folders (user-dirs.dirs, else their English names) are
// roots beside the macOS names, and a folder reached under two names is
// walked under its own name.
TEST(DuplicateScan, DesktopUserFoldersAreRootsEachWalkedOnce) {
    // user_dirs is written to home/.config/user-dirs.dirs, with '@' standing for the fixture root.
    struct Case {
        const char* what;
        const char* user_dirs;  // nullptr: no user-dirs.dirs
        void (*make)(const fs::path& home, const std::string& bytes);
        std::vector<std::string> group;
    } cases[] = {
        {"~/Videos by its English name",
         nullptr,
         [](const fs::path& home, const std::string& bytes) {
             test::write_text(home / "Videos/clip.bin", bytes);
         },
         {"Documents/a.bin", "Videos/clip.bin"}},
        {"~/Movies a link to ~/Videos",
         nullptr,
         [](const fs::path& home, const std::string& bytes) {
             test::write_text(home / "Videos/clip.bin", bytes);
             fs::create_directory_symlink(home / "Videos", home / "Movies");
         },
         {"Documents/a.bin", "Videos/clip.bin"}},
        {"a configured folder outside the home",
         "XDG_VIDEOS_DIR=\"@/media/Filme\"\n",
         [](const fs::path& home, const std::string& bytes) {
             test::write_text(home / "../media/Filme/clip.bin", bytes);
             test::write_text(home / "Videos/not_the_videos_folder.bin", bytes);
         },
         {"../media/Filme/clip.bin", "Documents/a.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        const fs::path home = root / "home";
        // XDG_CONFIG_HOME is cleared so that user-dirs.dirs is looked up under home/.config.
        ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        if (c.user_dirs) {
            std::string text = c.user_dirs;
            // For a fixture root /tmp/r the line becomes XDG_VIDEOS_DIR="/tmp/r/media/Filme".
            if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, root.path().string());
            test::write_text(home / ".config/user-dirs.dirs", text);
        }
        std::string bytes = random_bytes(3000, 12);
        test::write_text(home / "Documents/a.bin", bytes);
        c.make(home, bytes);
        DuplicateScanResult r = scan(home, 1);
        auto groups = group_paths(r, home);
        for (auto& paths : groups) std::ranges::sort(paths);
        // In the third case the configured folder takes the place of ~/Videos, so the file in
        // ~/Videos is not grouped; each case expects exactly one group.
        EXPECT_EQ(groups, std::vector<std::vector<std::string>>{c.group});
    }
}

// A home with none of the root folders gives an empty answer with zero totals, not an error.
TEST(DuplicateScan, NoRootsGiveAnEmptyAnswer) {
    TempDir home;
    auto r = scan(home.path(), 1);
    EXPECT_TRUE(r.groups.empty());
    EXPECT_EQ(r.total_duplicates, 0u);
    EXPECT_EQ(r.total_wasted_space, 0u);
    EXPECT_EQ(r.total_groups, 0u);
}

}  // namespace
}  // namespace pelmora::duplicates
