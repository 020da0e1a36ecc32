#include "overview/home_breakdown.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "overview/folder_size.hpp"
#include "support/fixtures.hpp"
#include "support/run_as_user.hpp"

namespace pelmora::overview {
namespace {

using test::ScopedEnv;
using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

std::map<std::string, CategoryBreakdown> by_name(const std::vector<CategoryBreakdown>& list) {
    std::map<std::string, CategoryBreakdown> m;
    for (const auto& c : list) m[c.name] = c;
    return m;
}

std::vector<std::pair<std::string, uint64_t>> rows(const DiskAnalysis& a) {
    std::vector<std::pair<std::string, uint64_t>> out;
    for (const auto& d : a.top_directories) out.emplace_back(d.name, d.size);
    return out;
}

void expect_sorted(const DiskAnalysis& a) {
    for (size_t i = 1; i < a.categories.size(); ++i)
        EXPECT_GE(a.categories[i - 1].size, a.categories[i].size);
}

class HomeBreakdown : public ::testing::Test {
protected:
    void SetUp() override {
        if (fs::exists("/Applications") || fs::exists("/Library"))
            GTEST_SKIP() << "this machine has /Applications or /Library; the fixtures assume neither";
    }
};

TEST_F(HomeBreakdown, MeasuresLocationsIntoCategories) {
    TempDir tmp;
    fs::path home = tmp / "home";
    write_file(home / "Downloads" / "a", 100);
    write_file(home / "Documents" / "b", 200);
    write_file(home / "Movies" / "m", 300);
    write_file(home / "Pictures" / "p", 50);
    write_file(home / "Library" / "Caches" / "c", 40);
    write_file(home / "Library" / "Logs" / "l", 30);
    write_file(home / "Library" / "Prefs" / "x", 5);
    write_file(home / ".Trash" / "t", 7);
    ScopedEnv env("HOME", home.string());

    auto result = analyze_home_directory();
    ASSERT_TRUE(result.has_value()) << result.error();
    // No Desktop, Music, Developer (nor /Applications): those rows are absent.
    EXPECT_EQ(
        rows(*result),
        (std::vector<std::pair<std::string, uint64_t>>{
            {"Movies", 300}, {"Documents", 200}, {"Downloads", 100}, {"Library", 75}, {"Pictures", 50}}));
    EXPECT_EQ(result->top_directories[0].path, (home / "Movies").string());
    EXPECT_TRUE(result->top_directories[0].is_dir);

    auto cats = by_name(result->categories);
    EXPECT_EQ(cats.count("Desktop") + cats.count("Music") + cats.count("Developer") + cats.count("Other"),
              0u);
    EXPECT_EQ(cats["Videos"].size, 300u);
    EXPECT_EQ(cats["Videos"].color, "#DDA0DD");
    EXPECT_EQ(cats["Videos"].icon, "\U0001F3AC");
    EXPECT_EQ(cats["Videos"].path, (home / "Movies").string());
    EXPECT_EQ(cats["Photos"].size, 50u);
    // Library in full, and its Caches and Logs again: the figures overlap.
    EXPECT_EQ(cats["System & Library"].size, 75u);
    EXPECT_EQ(cats["System & Library"].file_count, 3u);
    EXPECT_EQ(cats["Caches"].size, 40u);
    EXPECT_EQ(cats["Caches"].icon, "\U0001F5C4\uFE0F");
    EXPECT_EQ(cats["Caches"].path, (home / "Library" / "Caches").string());
    EXPECT_GE(cats["Logs"].size, 30u);  // plus whatever /var/log holds here
    EXPECT_EQ(cats["Logs"].path, (home / "Library" / "Logs").string());
    EXPECT_EQ(cats["Trash"].size, 7u);
    EXPECT_EQ(cats["Trash"].color, "#E74C3C");
    expect_sorted(*result);

    Json j = *result;
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"disk_info", "categories", "top_directories"}));
}

// A file with several names counts once among the rows, as `du` counts it
// given the folders, and once in each figure that overlaps a row by design.
TEST_F(HomeBreakdown, AFileWithSeveralNamesCountsOnce) {
    TempDir tmp;
    fs::path home = tmp / "home";
    write_file(home / "Downloads" / "a", 100);
    write_file(home / "Documents" / "b", 200);
    fs::create_hard_link(home / "Downloads" / "a", home / "Documents" / "a-too");
    write_file(home / "Library" / "Caches" / "c", 40);
    fs::create_hard_link(home / "Library" / "Caches" / "c", home / "Library" / "Caches" / "c-too");
    ScopedEnv env("HOME", home.string());

    auto result = analyze_home_directory();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(rows(*result), (std::vector<std::pair<std::string, uint64_t>>{
                                 {"Documents", 200}, {"Downloads", 100}, {"Library", 40}}));
    auto cats = by_name(result->categories);
    EXPECT_EQ(cats["Documents"].file_count, 1u);
    EXPECT_EQ(cats["System & Library"].size, 40u);
    EXPECT_EQ(cats["Caches"].size, 40u);
    EXPECT_EQ(cats["Caches"].file_count, 1u);
}

TEST_F(HomeBreakdown, HomePathFragmentsChangeClassification) {
    TempDir tmp;
    fs::path home = tmp / "music";
    write_file(home / "Pictures" / "p", 10);
    write_file(home / "Library" / "x", 20);
    write_file(home / "Developer" / "d", 30);
    write_file(home / "Downloads" / "d", 40);
    write_file(home / "Movies" / "m", 5);
    ScopedEnv env("HOME", home.string());

    auto result = analyze_home_directory();
    ASSERT_TRUE(result.has_value());
    auto cats = by_name(result->categories);
    EXPECT_EQ(cats["Music"].size, 60u);
    EXPECT_EQ(cats["Music"].file_count, 3u);
    EXPECT_EQ(cats["Music"].path, (home / "Pictures").string());  // the first location that fed it
    EXPECT_EQ(cats["Downloads"].size, 40u);
    EXPECT_EQ(cats["Videos"].size, 5u);
    EXPECT_EQ(cats.count("Photos") + cats.count("System & Library") + cats.count("Developer"), 0u);
    // top_directories keep the table's names.
    EXPECT_EQ(rows(*result),
              (std::vector<std::pair<std::string, uint64_t>>{
                  {"Downloads", 40}, {"Developer", 30}, {"Library", 20}, {"Pictures", 10}, {"Movies", 5}}));
}

// The desktop's user folders are measured beside the macOS names, under
// their usual names and their kind's category whatever the folder is called;
// a folder reached under two names is measured once, under its own.
TEST_F(HomeBreakdown, DesktopUserFoldersBesideTheMacNames) {
    TempDir tmp;
    fs::path home = tmp / "home";
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    test::write_text(home / ".config/user-dirs.dirs",
                     "XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    write_file(home / "Videos" / "v", 300);
    write_file(home / "Movies" / "m", 100);
    write_file(home / "Musik" / "s", 50);
    write_file(home / "Bilder" / "p", 20);
    fs::create_directory_symlink(home / "Bilder", home / "Pictures");
    write_file(home / "Downloads" / "d", 10);
    ScopedEnv env("HOME", home.string());

    auto result = analyze_home_directory();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(rows(*result),
              (std::vector<std::pair<std::string, uint64_t>>{
                  {"Videos", 300}, {"Movies", 100}, {"Music", 50}, {"Pictures", 20}, {"Downloads", 10}}));
    std::map<std::string, std::string> paths;
    for (const auto& d : result->top_directories) paths[d.name] = d.path;
    EXPECT_EQ(paths["Videos"], (home / "Videos").string());
    EXPECT_EQ(paths["Music"], (home / "Musik").string());
    EXPECT_EQ(paths["Pictures"], (home / "Bilder").string());
    EXPECT_EQ(paths["Downloads"], (home / "Downloads").string());

    auto cats = by_name(result->categories);
    EXPECT_EQ(cats["Videos"].size, 400u);
    EXPECT_EQ(cats["Videos"].path, (home / "Movies").string());  // the first location that fed it
    EXPECT_EQ(cats["Music"].size, 50u);
    EXPECT_EQ(cats["Photos"].size, 20u);
    EXPECT_EQ(cats["Downloads"].size, 10u);
    EXPECT_EQ(cats.count("Other"), 0u);
}

TEST_F(HomeBreakdown, TrashHoldsOnlyTheTrashFolder) {
    TempDir tmp;
    fs::path home = tmp / ".Trash" / "u";  // ~/Developer now classifies as Trash
    write_file(home / "Developer" / "d", 30);
    write_file(home / ".Trash" / "t", 7);
    ScopedEnv env("HOME", home.string());
    auto result = analyze_home_directory();
    ASSERT_TRUE(result.has_value());
    auto cats = by_name(result->categories);
    EXPECT_EQ(cats["Trash"].size, 7u);
    EXPECT_EQ(cats["Trash"].file_count, 1u);
    EXPECT_EQ(cats["Trash"].path, (home / ".Trash").string());
    EXPECT_EQ(rows(*result), (std::vector<std::pair<std::string, uint64_t>>{{"Developer", 30}}));
}

TEST_F(HomeBreakdown, TrailingSlashGivesDoubledSlashes) {
    TempDir tmp;
    write_file(tmp / "home" / "Downloads" / "a", 12);
    ScopedEnv env("HOME", (tmp / "home").string() + "/");
    auto result = analyze_home_directory();
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->top_directories.size(), 1u);
    EXPECT_EQ(result->top_directories[0].path, (tmp / "home").string() + "//Downloads");
    EXPECT_EQ(result->top_directories[0].size, 12u);
}

TEST(HomeBreakdownNoHome, FailsWithoutAHomeFolder) {
    if (!test::running_as_root()) GTEST_SKIP() << "needs root to run as a user without an account entry";
    ScopedEnv env("HOME", std::nullopt);
    auto out = test::run_as_user(54321, [] {
        auto r = analyze_home_directory();
        return r ? std::string("no error") : r.error();
    });
    ASSERT_TRUE(out.has_value()) << "could not switch user";
    EXPECT_EQ(*out, "Could not find home directory");
}

TEST(HomeDisk, WholeComponentPrefixChoosesTheDeepestVolume) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"/Users/ann", "/", true},           {"/Users/ann", "/Users", true},
        {"/Users/ann", "/Us", false},        {"/Users/ann/", "/Users/ann", true},
        {"/Users//ann", "/Users/ann", true}, {"/Users", "/Users/ann", false},
        {"relative/home", "/", false},
    };
    for (const auto& [path, prefix, expected] : cases)
        EXPECT_EQ(path_starts_with(path, prefix), expected) << path << " vs " << prefix;

    auto volume = [](std::string name, std::string mount, uint64_t total, uint64_t avail) {
        platform::Volume v;
        v.name = std::move(name);
        v.mount_point = std::move(mount);
        v.total = total;
        v.free = avail;
        v.available = avail;
        return v;
    };
    std::vector<platform::Volume> volumes{volume("data", "/home", 100, 40), volume("root", "/", 1000, 10)};
    EXPECT_EQ(disk_holding("/home/ann", volumes).name, "data");
    EXPECT_EQ(disk_holding("/homework/ann", volumes).name, "root");
    // The mount table lists "/" first; the home partition still wins.
    EXPECT_EQ(disk_holding("/home/ann", {volumes[1], volumes[0]}).name, "data");
    DiskInfo d = disk_holding("/homework", {volumes[0]});
    EXPECT_EQ(d.name, "Unknown");
    EXPECT_EQ(d.mount_point, "/");
    EXPECT_EQ(d.total_space, 0u);
    EXPECT_EQ(d.usage_percent, 0.0);
    DiskInfo data = disk_holding("/home/ann", volumes);
    EXPECT_EQ(data.used_space, 60u);
    EXPECT_DOUBLE_EQ(data.usage_percent, 60.0);
}

}  // namespace
}  // namespace pelmora::overview
