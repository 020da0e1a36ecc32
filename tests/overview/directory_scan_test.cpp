#include "overview/directory_scan.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "overview/folder_size.hpp"
#include "platform/dir_entries.hpp"
#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"

namespace pelmora::overview {
namespace {

using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

std::pair<uint64_t, uint64_t> measure(const fs::path& p) {
    FolderSize s = get_directory_size(p);
    return {s.bytes, s.files};
}

TEST(FolderSize, CountsRegularFilesAndFollowsOnlyTheStartingLink) {
    TempDir tmp;
    write_file(tmp / "big", 1000000);
    write_file(tmp / "t" / "a", 100);
    write_file(tmp / "t" / "sub" / "b", 50);
    fs::create_symlink(tmp / "big", tmp / "t" / "link");
    fs::create_directory_symlink(tmp / "t" / "sub", tmp / "t" / "sublink");
    fs::create_symlink(tmp / "gone", tmp / "t" / "broken");
    fs::create_hard_link(tmp / "t" / "a", tmp / "t" / "a2");  // two names, counted once
    fs::create_hard_link(tmp / "t" / "sub" / "b", tmp / "t" / "b2");
    fs::create_directory_symlink(tmp / "t", tmp / "tlink");
    fs::create_symlink(tmp / "big", tmp / "biglink");

    EXPECT_EQ(measure(tmp / "t"), std::make_pair(uint64_t{150}, uint64_t{2}));
    EXPECT_EQ(measure(tmp / "tlink"), measure(tmp / "t"));
    EXPECT_EQ(measure(tmp / "biglink"), std::make_pair(uint64_t{1000000}, uint64_t{1}));
    EXPECT_EQ(measure(tmp / "big"), std::make_pair(uint64_t{1000000}, uint64_t{1}));
    EXPECT_EQ(measure(tmp / "nope"), std::make_pair(uint64_t{0}, uint64_t{0}));
    EXPECT_EQ(measure(tmp / "t" / "broken"), std::make_pair(uint64_t{0}, uint64_t{0}));
}

TEST(FolderSize, TheTextbookCaseOfALinkToABigFile) {
    TempDir tmp;
    write_file(tmp / "elsewhere" / "big", 1000000);
    write_file(tmp / "d" / "file", 100);
    write_file(tmp / "d" / "sub" / "f", 50);
    fs::create_symlink(tmp / "elsewhere" / "big", tmp / "d" / "link");
    EXPECT_EQ(measure(tmp / "d"), std::make_pair(uint64_t{150}, uint64_t{2}));
}

TEST(FolderSize, UnreadableFolderCountsWhatCouldBeRead) {
    TempDir tmp;
    write_file(tmp / "d" / "ok", 10);
    write_file(tmp / "d" / "locked" / "secret", 99);
    fs::create_directories(tmp / "home");
    test::open_to_everyone(tmp.path());
    test::give_to_nobody(tmp / "home");
    fs::permissions(tmp / "d" / "locked", fs::perms::none);
    // Through the binary: as root it runs as nobody, for whom the folder is shut.
    auto run = test::run_pelmora_unprivileged(
        {"call", "scan_directory", Json{{"path", (tmp / "d").string()}, {"depth", 1}}.dump()},
        {{"HOME", (tmp / "home").string()}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    Json j = Json::parse(run.out);
    EXPECT_EQ(j["size"], 10);
    EXPECT_EQ(j["file_count"], 1);
    for (const auto& child : j["children"])
        if (child["name"] == "locked") {
            EXPECT_EQ(child["size"], 0);
            EXPECT_EQ(child["file_count"], 0);
            EXPECT_EQ(child["is_dir"], true);
        }
}

std::vector<std::string> listing_order(const fs::path& dir) {
    std::vector<std::string> names;
    auto listing = platform::list_dir(dir, true);
    for (const auto& e : listing.value()) names.push_back((dir / e.name).string());
    return names;
}

TEST(ScanDirectory, DepthZeroMeasuresInOnePiece) {
    TempDir tmp;
    write_file(tmp / "d" / "a", 10);
    write_file(tmp / "d" / "s" / "b", 5);
    DirectoryInfo info = scan_recursive(tmp / "d", 0, 0);
    EXPECT_EQ(info.path, (tmp / "d").string());
    EXPECT_EQ(info.name, "d");
    EXPECT_EQ(info.size, 15u);
    EXPECT_EQ(info.file_count, 2u);
    EXPECT_TRUE(info.is_dir);
    EXPECT_TRUE(info.children.empty());
}

TEST(ScanDirectory, EqualSizesKeepListingOrder) {
    TempDir tmp;
    write_file(tmp / "d" / "file", 10);
    write_file(tmp / "d" / "sub" / "x", 5);
    write_file(tmp / "d" / "sub" / "y", 5);
    DirectoryInfo info = scan_recursive(tmp / "d", 0, 1);
    EXPECT_EQ(info.size, 20u);
    EXPECT_EQ(info.file_count, 3u);
    ASSERT_EQ(info.children.size(), 2u);
    std::vector<std::string> got{info.children[0].path, info.children[1].path};
    EXPECT_EQ(got, listing_order(tmp / "d"));
    for (const auto& c : info.children) {
        EXPECT_EQ(c.size, 10u);
        EXPECT_TRUE(c.children.empty());
        EXPECT_EQ(c.file_count, c.name == "sub" ? 2u : 1u);
        EXPECT_EQ(c.is_dir, c.name == "sub");
    }
}

TEST(ScanDirectory, ExpandedTreeIsSortedLargestFirstAndFollowsLinks) {
    TempDir tmp;
    write_file(tmp / "d" / "small", 1);
    write_file(tmp / "d" / "mid" / "m", 30);
    write_file(tmp / "d" / "big" / "inner" / "b", 100);
    write_file(tmp / "d" / "big" / "c", 7);
    fs::create_directory_symlink(tmp / "d" / "mid", tmp / "d" / "midlink");
    fs::create_symlink(tmp / "d" / "nowhere", tmp / "d" / "broken");
    DirectoryInfo info = scan_recursive(tmp / "d", 0, 2);
    std::vector<std::pair<std::string, uint64_t>> top;
    for (const auto& c : info.children) top.emplace_back(c.name, c.size);
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[0], std::make_pair(std::string("big"), uint64_t{107}));
    EXPECT_EQ(top[3], std::make_pair(std::string("small"), uint64_t{1}));
    EXPECT_EQ(top[4], std::make_pair(std::string("broken"), uint64_t{0}));
    const DirectoryInfo& broken = info.children[4];
    EXPECT_FALSE(broken.is_dir);
    EXPECT_EQ(broken.file_count, 1u);
    // The link to a folder is expanded like the folder itself.
    for (const auto& c : info.children)
        if (c.name == "midlink") {
            EXPECT_TRUE(c.is_dir);
            ASSERT_EQ(c.children.size(), 1u);
            EXPECT_EQ(c.children[0].path, (tmp / "d" / "midlink" / "m").string());
        }
    const DirectoryInfo& big = info.children[0];
    ASSERT_EQ(big.children.size(), 2u);
    EXPECT_EQ(big.children[0].name, "inner");
    EXPECT_EQ(big.children[0].size, 100u);
    EXPECT_TRUE(big.children[0].children.empty());  // at the depth limit
    EXPECT_EQ(info.size, 107u + 30 + 30 + 1);
    EXPECT_EQ(info.file_count, 2u + 1 + 1 + 1 + 1);
}

// A file with several names counts once in the whole answer, whether its
// names lie in expanded folders, in folders measured in one piece, or both.
TEST(ScanDirectory, AFileWithSeveralNamesCountsOnce) {
    TempDir tmp;
    write_file(tmp / "d" / "x" / "big", 1000);
    fs::create_directories(tmp / "d" / "y" / "deeper");
    fs::create_hard_link(tmp / "d" / "x" / "big", tmp / "d" / "y" / "deeper" / "same");
    fs::create_hard_link(tmp / "d" / "x" / "big", tmp / "d" / "again");
    write_file(tmp / "d" / "y" / "own", 10);
    for (uint32_t depth : {0u, 1u, 2u, 3u}) {
        DirectoryInfo info = scan_recursive(tmp / "d", 0, depth);
        EXPECT_EQ(info.size, 1010u) << "depth " << depth;
        EXPECT_EQ(info.file_count, 2u) << "depth " << depth;
        uint64_t children = 0;
        for (const auto& c : info.children) children += c.size;
        if (depth > 0) {
            EXPECT_EQ(children, info.size) << "depth " << depth;
        }
    }
}

TEST(ScanDirectory, NamesOfPaths) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/", "/"}, {"/a/b", "b"}, {"/a/b/", "b"}, {"rel", "rel"}, {"/a/..", "/a/.."}, {"/a/b/.", "b"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(display_name(path), name) << path;
}

TEST(ScanDirectory, CommandAnswersRecordsAndTheMissingPathError) {
    TempDir tmp;
    write_file(tmp / "f.bin", 42);
    auto file = scan_directory_command((tmp / "f.bin").string(), 3);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->dump(),
              Json::parse(R"({"path":")" + (tmp / "f.bin").string() +
                          R"(","name":"f.bin","size":42,"file_count":1,"is_dir":false,"children":[]})")
                  .dump());
    auto missing = scan_directory_command("/nope", 1);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "Path does not exist: /nope");

    // The part before the NUL exists, but the path asked for does not.
    const std::string with_nul = tmp.path().string() + std::string(1, '\0') + "/nope";
    auto nul = scan_directory_command(with_nul, 1);
    ASSERT_FALSE(nul.has_value());
    EXPECT_EQ(nul.error(), "Path does not exist: " + with_nul);
}

namespace links_and_depth {

// A chain of `levels` folders below `top`, each holding a 10-byte file, built
// relative to descriptors so it can lie deeper than any path can name;
// removed again the same way.
class DeepChain {
public:
    DeepChain(const fs::path& top, size_t levels, const std::string& name) : top_(top), name_(name) {
        fs::create_directories(top);
        int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (size_t i = 0; i < levels && fd >= 0; ++i) {
            write_at(fd, "f");
            ::mkdirat(fd, name.c_str(), 0755);
            fds_.push_back(fd);
            fd = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd >= 0) fds_.push_back(fd);
    }
    ~DeepChain() {
        for (size_t i = fds_.size(); i-- > 0;) {
            ::unlinkat(fds_[i], "f", 0);
            if (i + 1 < fds_.size()) ::unlinkat(fds_[i], name_.c_str(), AT_REMOVEDIR);
            ::close(fds_[i]);
        }
    }
    size_t levels() const { return fds_.size() - 1; }

private:
    static void write_at(int dirfd, const char* name) {
        int f = ::openat(dirfd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(f, 0);
        ASSERT_EQ(::write(f, "0123456789", 10), 10);
        ::close(f);
    }

    fs::path top_;
    std::string name_;
    std::vector<int> fds_;
};

// Past the path-length limit every level is still measured: the total does
// not depend on how deep the tree is expanded.
TEST(ScanDirectory, ADeepTreeHasTheSameTotalAtEveryDepth) {
    TempDir tmp;
    DeepChain chain(tmp / "deep", 60, std::string(100, 'n'));  // about 6,000 bytes of path
    ASSERT_EQ(chain.levels(), 60u);
    for (uint32_t depth : {0u, 1u, 30u, 45u, 59u, 60u, 61u, 200u}) {
        DirectoryInfo info = scan_recursive(tmp / "deep", 0, depth);
        EXPECT_EQ(info.size, 600u) << "depth " << depth;
        EXPECT_EQ(info.file_count, 60u) << "depth " << depth;
    }
    DirectoryInfo info = scan_recursive(tmp / "deep", 0, 200);
    const DirectoryInfo* node = &info;
    size_t levels = 0;
    while (!node->children.empty()) {
        auto next = std::find_if(node->children.begin(), node->children.end(),
                                 [](const DirectoryInfo& c) { return c.is_dir; });
        if (next == node->children.end()) break;
        node = &*next;
        ++levels;
    }
    EXPECT_EQ(levels, 60u) << "every level is expanded as a folder";
}

// Each level holds a link to its parent and two links to its subfolder: links
// that lead back up count as empty folders, and a folder that links reach
// again counts once, so the scan stays linear in the depth.
TEST(ScanDirectory, LinksToParentsAndTwiceReachedFoldersAreCountedOnce) {
    for (size_t levels : {12u, 40u}) {
        TempDir tmp;
        fs::path dir = tmp / "top";
        for (size_t i = 0; i < levels; ++i) {
            write_file(dir / "f", 10);
            if (i > 0) fs::create_directory_symlink("..", dir / "up");
            fs::create_directories(dir / "d");
            fs::create_directory_symlink("d", dir / "again");
            fs::create_directory_symlink("d", dir / "and-again");
            dir /= "d";
        }
        DirectoryInfo info = scan_recursive(tmp / "top", 0, static_cast<uint32_t>(4 * levels));
        // The real chain, plus, once for each folder below the top, the chain
        // from that folder down reached through one of the links to it.
        EXPECT_EQ(info.file_count, levels + levels * (levels - 1) / 2) << levels << " levels";
        EXPECT_EQ(info.size, 10 * info.file_count) << levels << " levels";
        const auto& level1 = *std::find_if(info.children.begin(), info.children.end(),
                                           [](const DirectoryInfo& c) { return c.name == "d"; });
        auto up = std::find_if(level1.children.begin(), level1.children.end(),
                               [](const DirectoryInfo& c) { return c.name == "up"; });
        ASSERT_NE(up, level1.children.end());
        EXPECT_TRUE(up->is_dir);
        EXPECT_EQ(up->size, 0u);
        EXPECT_TRUE(up->children.empty());
    }
}

}  // namespace links_and_depth

}  // namespace
}  // namespace pelmora::overview
