// The file scans never walk virtual or network file systems mounted inside
// the home (real mounts: the tests run as root). The walk is shared by the
// large-file and the duplicate scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "large_files/large_file_scan.hpp"
#include "large_files/pruned_walk.hpp"
#include "sparse_file.hpp"
#include "support/fixtures.hpp"
#include "support/scoped_mounts.hpp"

namespace pelmora::large_files {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::ScopedMounts;
using test::TempDir;
using test::write_file;


TEST(NonDiskMounts, TheSharedFileWalkSkipsThemWithEitherLinkChoice) {
    TempDir tmp;
    write_file(tmp / "root" / "own.bin", 10);
    fs::create_symlink(tmp / "root" / "own.bin", tmp / "root" / "link.bin");
    ScopedMounts m;
    if (!m.mount(tmp / "root" / "ram", "tmpfs") || !m.mount(tmp / "root" / "deep" / "proc", "proc"))
        GTEST_SKIP() << m.error();
    write_file(tmp / "root" / "ram" / "on-tmpfs.bin", 10);
    fs::create_symlink(tmp / "root" / "own.bin", tmp / "root" / "ram" / "link-on-tmpfs.bin");

    auto keep_all = [](const platform::WalkEntry&) { return false; };
    auto name = [](const platform::WalkEntry& e) { return std::optional<std::string>(e.name); };
    auto listed = [&](FileLinks links) {
        auto names = collect_files<std::string>(tmp / "root", keep_all, name, links);
        return std::set<std::string>(names.begin(), names.end());
    };
    // Listed is the duplicate scan's choice, LeftOut the large-file scan's.
    EXPECT_EQ(listed(FileLinks::Listed), (std::set<std::string>{"own.bin", "link.bin"}));
    EXPECT_EQ(listed(FileLinks::LeftOut), (std::set<std::string>{"own.bin"}));
}

TEST(NonDiskMounts, LargeFileScanListsNothingFromThemButWalksAHomeThatIsOne) {
    TempDir tmp;
    const fs::path home = tmp / "home";
    ScopedMounts m;
    // The home itself on a tmpfs is the scan's root and is walked; /proc
    // below it would list kcore, the tmpfs below it a file in memory.
    if (!m.mount(home, "tmpfs") || !m.mount(home / "Documents" / "proc", "proc") ||
        !m.mount(home / "Movies" / "sys", "sysfs") || !m.mount(home / "Downloads" / "ram", "tmpfs"))
        GTEST_SKIP() << m.error();
    sparse_file(home / "big.bin", 200 * kMiB);
    sparse_file(home / "Downloads" / "ram" / "in-memory.bin", 200 * kMiB);

    ScopedEnv env("HOME", home.string());
    auto r = scan_large_files_sync(100);
    ASSERT_TRUE(r.has_value()) << r.error();
    std::vector<std::string> paths;
    for (const auto& f : r->files) paths.push_back(f.path);
    EXPECT_EQ(paths, std::vector<std::string>{(home / "big.bin").string()});
}

// The duplicate scan through the program, as the interface calls it.
TEST(NonDiskMounts, DuplicateScanFindsNoGroupsInThem) {
    TempDir home;
    write_file(home / "Documents" / "a.bin", 5000, 'a');
    write_file(home / "Documents" / "copy" / "a.bin", 5000, 'a');
    ScopedMounts m;
    if (!m.mount(home / "Documents" / "sys", "sysfs") || !m.mount(home / "Pictures" / "ram", "tmpfs"))
        GTEST_SKIP() << m.error();
    write_file(home / "Pictures" / "ram" / "one.bin", 5000, 'r');
    write_file(home / "Pictures" / "ram" / "two.bin", 5000, 'r');

    auto run = test::run_pelmora({"call", "scan_duplicate_files", R"({"minSizeKb": 1})"},
                                 {{"HOME", home.path().string()}, {"NO_COLOR", "1"}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto answer = nlohmann::json::parse(run.out);
    ASSERT_EQ(answer["groups"].size(), 1u) << answer["groups"].dump().substr(0, 2000);
    std::set<std::string> paths;
    for (const auto& f : answer["groups"][0]["files"]) paths.insert(f["path"].get<std::string>());
    EXPECT_EQ(paths, (std::set<std::string>{(home / "Documents" / "a.bin").string(),
                                            (home / "Documents" / "copy" / "a.bin").string()}));
}

}  // namespace
}  // namespace pelmora::large_files
