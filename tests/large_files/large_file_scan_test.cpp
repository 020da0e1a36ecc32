// The large-file scan on fixture homes: threshold, pruning, links, order, records.
#include "large_files/large_file_scan.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "sparse_file.hpp"
#include "support/fixtures.hpp"

namespace pelmora::large_files {
namespace {

using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;


LargeFilesResult scan(const fs::path& home, uint64_t min_size_mb) {
    ScopedEnv env("HOME", home.string());
    auto result = scan_large_files_sync(min_size_mb);
    EXPECT_TRUE(result.has_value()) << result.error();
    return result.value_or(LargeFilesResult{});
}

std::vector<std::string> listed_paths(const LargeFilesResult& r) {
    std::vector<std::string> out;
    for (const auto& f : r.files) out.push_back(f.path);
    return out;
}

TEST(LargeFileScan, ThresholdIsInclusiveInMebibytes) {
    TempDir home;
    sparse_file(home / "exact.bin", 100 * kMiB);
    sparse_file(home / "one_less.bin", 100 * kMiB - 1);
    auto r = scan(home.path(), 100);
    EXPECT_EQ(listed_paths(r), std::vector<std::string>{(home / "exact.bin").string()});
    EXPECT_EQ(r.total_size, 104'857'600u);
    EXPECT_EQ(r.total_count, 1u);
}

// Excluded names are whole names below the scan's root, never text inside a
// longer name, and never the root itself.
TEST(LargeFileScan, PrunesHiddenEntriesAndExcludedNamesBelowTheRoot) {
    TempDir home;
    const char* pruned[] = {
        "Library/big.bin",
        "Documents/.secret/big.bin",
        ".Trash/big.bin",
        "Code/node_modules/big.bin",
        "Code/app/node_modules/pkg/big.bin",
        ".npm/big.bin",
        "Projects/app/.git/big.bin",
        ".cargo/big.bin",
        ".hidden.bin",
        "Documents/.hidden.mov",
        "Music/Library/big.bin",
    };
    const char* listed[] = {
        "Movies/film.mov",
        "Library Backups/big.bin",
        "Code/old_node_modules_x/big.bin",
        "Projects/repo.git/big.bin",
        "Projects/me.github.io/video.mp4",
        "My.Trash.Talk/video.mp4",
        "Stuff/MyLibrary/x/big.bin",
        "Stuff/x.npm/big.bin",
    };
    for (const char* rel : pruned) sparse_file(home / rel, 2 * kMiB);
    std::vector<std::string> expected;
    for (const char* rel : listed) {
        sparse_file(home / rel, 2 * kMiB);
        expected.push_back((home / rel).string());
    }
    auto r = scan(home.path(), 1);
    std::vector<std::string> paths = listed_paths(r);
    std::ranges::sort(paths);
    std::ranges::sort(expected);
    EXPECT_EQ(paths, expected);

    // A folder the user names is walked whatever its name or the names above it.
    for (const char* root : {"Library", "Code/node_modules", "Projects/app/.git", ".Trash"}) {
        auto named =
            scan_large_files_sync(LargeFileQuery{.min_bytes = kMiB, .roots = {(home / root).string()}});
        ASSERT_TRUE(named) << named.error();
        EXPECT_EQ(named->total_count, 1u) << root;
    }
    auto below =
        scan_large_files_sync(LargeFileQuery{.min_bytes = kMiB, .roots = {(home / "Music").string()}});
    ASSERT_TRUE(below) << below.error();
    EXPECT_EQ(below->total_count, 0u) << "Library below the named folder is still left out";
}

// A file with several names is one file: listed once, under the first name
// the walk finds, and counted once in the totals.
TEST(LargeFileScan, AFileWithSeveralNamesIsListedOnce) {
    TempDir home;
    sparse_file(home / "a" / "video.mp4", 200 * kMiB);
    fs::create_directories(home / "b" / "c");
    fs::create_hard_link(home / "a" / "video.mp4", home / "b" / "c" / "same.mp4");
    fs::create_hard_link(home / "a" / "video.mp4", home / "a" / "again.mp4");
    sparse_file(home / "b" / "other.mp4", 150 * kMiB);
    std::vector<std::string> walk_order;
    for (const auto& e : fs::recursive_directory_iterator(home.path()))
        if (e.is_regular_file() && e.path().filename() != "other.mp4")
            walk_order.push_back(e.path().string());
    auto r = scan(home.path(), 100);
    EXPECT_EQ(listed_paths(r),
              (std::vector<std::string>{walk_order.front(), (home / "b" / "other.mp4").string()}));
    EXPECT_EQ(r.total_count, 2u);
    EXPECT_EQ(r.total_size, 350 * kMiB);
}

// Deleting a link frees the link's few bytes, never the target's: no link is
// a large file, whatever it points at.
TEST(LargeFileScan, LinksAreNeverListedAndLinkedFoldersNotEntered) {
    TempDir home, elsewhere;
    sparse_file(elsewhere / "target.iso", 200 * kMiB);
    sparse_file(elsewhere / "folder/inside.iso", 200 * kMiB);
    sparse_file(home / "Videos/own.iso", 200 * kMiB);
    const std::pair<const char*, fs::path> links[] = {
        {"link.iso", elsewhere / "target.iso"},          // a big file outside the home
        {"Desktop/alias.iso", home / "Videos/own.iso"},  // a big file the scan lists anyway
        {"linked_folder", elsewhere / "folder"},         // a folder of big files
        {"broken.iso", elsewhere / "missing"},
    };
    for (const auto& [rel, target] : links) {
        fs::create_directories((home / rel).parent_path());
        fs::create_symlink(target, home / rel);
    }
    auto r = scan(home.path(), 100);
    EXPECT_EQ(listed_paths(r), std::vector<std::string>{(home / "Videos/own.iso").string()});
    EXPECT_EQ(r.total_size, 200 * kMiB);
}

TEST(LargeFileScan, LargestFirstAndEqualSizesInWalkOrder) {
    TempDir home;
    for (int i = 0; i < 12; ++i) sparse_file(home / "same" / ("f" + std::to_string(i)), 3 * kMiB);
    for (int i = 0; i < 5; ++i) sparse_file(home / "same/sub" / ("g" + std::to_string(i)), 3 * kMiB);
    sparse_file(home / "a/bigger.bin", 5 * kMiB);
    sparse_file(home / "z/smaller.bin", 2 * kMiB);
    // The order of a plain sequential walk of the same tree (directory order, pre-order).
    std::vector<std::string> walk_order;
    for (const auto& e : fs::recursive_directory_iterator(home / "same")) {
        if (e.is_regular_file()) walk_order.push_back(e.path().string());
    }
    auto r = scan(home.path(), 1);
    std::vector<std::string> expected = {(home / "a/bigger.bin").string()};
    expected.insert(expected.end(), walk_order.begin(), walk_order.end());
    expected.push_back((home / "z/smaller.bin").string());
    EXPECT_EQ(listed_paths(r), expected);
}

TEST(LargeFileScan, RecordFields) {
    TempDir home;
    sparse_file(home / "Videos/Holiday.MOV", 150 * kMiB);
    sparse_file(home / "notes.txt", 150 * kMiB);
    sparse_file(home / "README", 150 * kMiB);
    const timespec times[2] = {{0, 0}, {1'700'000'000, 0}};  // accessed, modified
    ASSERT_EQ(::utimensat(AT_FDCWD, (home / "Videos/Holiday.MOV").c_str(), times, 0), 0);
    auto r = scan(home.path(), 100);
    ASSERT_EQ(r.files.size(), 3u);
    const LargeFile* mov = nullptr;
    for (const auto& f : r.files) {
        if (f.name == "Holiday.MOV") mov = &f;
        if (f.name == "notes.txt") {
            EXPECT_EQ(f.file_type, "TXT");
        }
        if (f.name == "README") {
            EXPECT_EQ(f.file_type, "");
            EXPECT_EQ(f.icon, "\U0001F4C4");
        }
    }
    ASSERT_NE(mov, nullptr);
    EXPECT_EQ(mov->size, 157'286'400u);
    EXPECT_EQ(mov->size_formatted, "157.29 MB");
    EXPECT_EQ(mov->last_modified, "2023-11-14");
    EXPECT_EQ(mov->last_accessed, "1970-01-01");
    EXPECT_EQ(mov->file_type, "Video");
    EXPECT_EQ(mov->icon, "\U0001F3AC");
    EXPECT_EQ(r.total_size, 3 * 157'286'400u);

    Json j = r;
    std::vector<std::string> keys;
    for (const auto& [k, v] : j["files"][0].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "name", "size", "size_formatted", "last_accessed",
                                              "last_modified", "file_type", "icon"}));
    keys.clear();
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"files", "total_size", "total_count"}));
}

TEST(LargeFileScan, EmptyHomeZeroThresholdAndThresholdBeyond64Bits) {
    TempDir home;
    auto empty = scan(home.path(), 100);
    EXPECT_TRUE(empty.files.empty());
    EXPECT_EQ(empty.total_size, 0u);
    EXPECT_EQ(empty.total_count, 0u);

    test::write_text(home / "empty.txt", "");
    test::write_text(home / "docs/one.txt", "1");
    EXPECT_EQ(scan(home.path(), 0).total_count, 2u);
    // Multiplying out would wrap around to a tiny threshold and list everything.
    EXPECT_EQ(scan(home.path(), UINT64_MAX).total_count, 0u);
    EXPECT_EQ(scan(home.path(), uint64_t{1} << 44).total_count, 0u);
}

// The home walk enters no link and no folder outside the home, so the user
// folders kept elsewhere are walked as roots of their own, each file once.
TEST(LargeFileScan, UserFoldersOutsideTheHomeAreWalkedOnce) {
    TempDir root;
    const fs::path home = root / "home";
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    test::write_text(home / ".config/user-dirs.dirs",
                     "XDG_VIDEOS_DIR=\"" + (root / "media/Filme").string() + "\"\n" +
                         // inside the folder ~/Music leads to: walked as part of it
                         "XDG_PICTURES_DIR=\"" + (root / "archive/pics").string() + "\"\n" +
                         // holds the home folder: no user folder
                         "XDG_DESKTOP_DIR=\"" + root.path().string() + "\"\n" +
                         // inside the home: the home walk lists it
                         "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    sparse_file(home / "Docs/own.bin", 2 * kMiB);
    sparse_file(root / "media/Filme/film.mkv", 3 * kMiB);
    sparse_file(root / "archive/album.flac", 4 * kMiB);
    sparse_file(root / "archive/pics/scan.tif", 5 * kMiB);
    sparse_file(root / "other/not_a_user_folder.bin", 6 * kMiB);
    fs::create_directory_symlink(root / "archive", home / "Music");

    auto r = scan(home, 1);
    EXPECT_EQ(listed_paths(r), (std::vector<std::string>{
                                   (home / "Music/pics/scan.tif").string(),
                                   (home / "Music/album.flac").string(),
                                   (root / "media/Filme/film.mkv").string(),
                                   (home / "Docs/own.bin").string(),
                               }));
    EXPECT_EQ(r.total_size, 14 * kMiB);
}

TEST(LargeFileScan, AnUnreadableHomeGivesAnEmptyAnswer) {
    TempDir base;
    ScopedEnv env("HOME", (base / "does-not-exist").string());
    auto r = scan_large_files_sync(0);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->total_count, 0u);
}

}  // namespace
}  // namespace pelmora::large_files
