#include "junk/junk_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "category_lookup.hpp"
#include "logging/record_line.hpp"
#include "support/fixtures.hpp"
#include "support/scoped_mounts.hpp"

namespace pelmora::junk {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;

// A fixture home, scanned with no docker on PATH.
class JunkScan : public ::testing::Test {
protected:
    TempDir home;
    TempDir no_tools;

    JunkScanResult scan() {
        ScopedEnv home_env("HOME", home.path().string());
        ScopedEnv path_env("PATH", no_tools.path().string());
        auto result = scan_junk_files_sync();
        EXPECT_TRUE(result.has_value());
        return result.value_or(JunkScanResult{});
    }

    std::string at(const std::string& rel) const { return (home / rel).string(); }
};

std::vector<std::string> ids(const JunkScanResult& r) {
    std::vector<std::string> out;
    for (const auto& c : r.categories) out.push_back(c.id);
    return out;
}

std::vector<std::string> item_names(const JunkCategory& c) {
    std::vector<std::string> out;
    for (const auto& i : c.items) out.push_back(i.name);
    return out;
}

TEST_F(JunkScan, EmptyHomeHasTheAlwaysPresentCategoriesInCatalogueOrder) {
    auto r = scan();
    // Ties at size 0 keep catalogue order; docker and the categories of
    // folders only macOS has (language files included) are absent.
    EXPECT_EQ(ids(r), (std::vector<std::string>{"user_cache", "user_logs", "trash", "crash_reports",
                                                "dev_caches", "app_support_caches"}));
    for (const auto& c : r.categories) {
        EXPECT_TRUE(c.items.empty()) << c.id;
        EXPECT_EQ(c.size, 0u);
        EXPECT_EQ(c.file_count, 0u);
    }
    EXPECT_EQ(r.total_size, 0u);
    EXPECT_EQ(r.total_files, 0u);
    const auto* cache = find(r, "user_cache");
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->name, "User Cache Files");
    EXPECT_EQ(cache->icon, "\U0001F5C4\uFE0F");
    EXPECT_TRUE(cache->safe_to_delete);
}

TEST_F(JunkScan, ChildrenScanListsFilesAndFoldersWithBytesOnly) {
    write_file(home / "Library/Caches/big.bin", 3000);
    write_file(home / "Library/Caches/empty.bin", 0);
    write_file(home / "Library/Caches/only-empty/a", 0);
    write_file(home / "Library/Caches/only-empty/sub/b", 0);
    write_file(home / "Library/Caches/com.app/x", 1000);
    write_file(home / "Library/Caches/com.app/deep/y", 500);
    write_file(home / "elsewhere/target.bin", 9000);
    fs::create_directories(home / "elsewhere/dir");
    write_file(home / "elsewhere/dir/z", 9000);
    fs::create_symlink(home / "elsewhere/target.bin", home / "Library/Caches/link-to-file");
    fs::create_symlink(home / "elsewhere/dir", home / "Library/Caches/link-to-dir");
    fs::create_symlink(home / "nowhere", home / "Library/Caches/broken-link");

    auto r = scan();
    const auto* c = find(r, "user_cache");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->items.size(), 2u);
    const auto& file = c->items[0];
    EXPECT_EQ(file.path, at("Library/Caches/big.bin"));
    EXPECT_EQ(file.name, "big.bin");
    EXPECT_EQ(file.size, 3000u);
    EXPECT_EQ(file.file_count, 1u);
    EXPECT_FALSE(file.is_directory);
    EXPECT_EQ(file.item_type, "user_cache");
    const auto& folder = c->items[1];
    EXPECT_EQ(folder.path, at("Library/Caches/com.app"));
    EXPECT_EQ(folder.name, "com.app");
    EXPECT_EQ(folder.size, 1500u);
    EXPECT_EQ(folder.file_count, 2u);
    EXPECT_TRUE(folder.is_directory);
    EXPECT_EQ(c->size, 4500u);
    EXPECT_EQ(c->file_count, 3u);
    EXPECT_EQ(r.total_size, 4500u);
    EXPECT_EQ(r.total_files, 3u);
}

// One file with four names: two cache folders, a cache file and a log folder.
// Each item shows what it holds (as `du` of that item alone); the category and
// the scan total count the file once (as `du` of all of them).
TEST_F(JunkScan, AFileWithNamesInSeveralItemsCountsOnceInTheTotals) {
    write_file(home / "Library/Caches/a/shared.bin", 4000);
    fs::create_directories(home / "Library/Caches/b");
    fs::create_hard_link(home / "Library/Caches/a/shared.bin", home / "Library/Caches/b/again.bin");
    fs::create_hard_link(home / "Library/Caches/a/shared.bin", home / "Library/Caches/top.bin");
    write_file(home / "Library/Caches/b/own.bin", 300);
    fs::create_directories(home / "Library/Logs/app");
    fs::create_hard_link(home / "Library/Caches/a/shared.bin", home / "Library/Logs/app/shared.log");
    write_file(home / "Library/Logs/app/own.log", 20);

    auto r = scan();
    const auto* cache = find(r, "user_cache");
    const auto* logs = find(r, "user_logs");
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(logs, nullptr);
    std::map<std::string, std::pair<uint64_t, uint64_t>> items;
    for (const auto* c : {cache, logs})
        for (const auto& i : c->items) items[i.name] = {i.size, i.file_count};
    EXPECT_EQ(items, (std::map<std::string, std::pair<uint64_t, uint64_t>>{
                         {"a", {4000, 1}}, {"b", {4300, 2}}, {"top.bin", {4000, 1}}, {"app", {4020, 2}}}));
    EXPECT_EQ(cache->size, 4300u);
    EXPECT_EQ(cache->file_count, 2u);
    EXPECT_EQ(logs->size, 4020u);
    EXPECT_EQ(logs->file_count, 2u);
    EXPECT_EQ(r.total_size, 4320u);
    EXPECT_EQ(r.total_files, 3u);
}

TEST_F(JunkScan, LocationsAreScannedInOrderAndALinkedLocationIsFollowed) {
    // Mail attachments: two locations; equal sizes keep location order.
    write_file(home / "Library/Containers/com.apple.mail/Data/Library/Mail Downloads/second.pdf", 700);
    write_file(home / "Library/Mail Downloads/first.pdf", 700);
    // Crash reports' second location is reached through a link.
    write_file(home / "real-reports/app.crash", 50);
    fs::create_directories(home / "Library/Logs");
    fs::create_symlink(home / "real-reports", home / "Library/Logs/DiagnosticReports");

    auto r = scan();
    EXPECT_EQ(item_names(*find(r, "mail_attachments")),
              (std::vector<std::string>{"first.pdf", "second.pdf"}));
    const auto* crash = find(r, "crash_reports");
    ASSERT_EQ(crash->items.size(), 1u);
    EXPECT_EQ(crash->items[0].path, at("Library/Logs/DiagnosticReports/app.crash"));
    // The link itself is a child of Library/Logs, which lists no links.
    EXPECT_TRUE(find(r, "user_logs")->items.empty());
}

TEST_F(JunkScan, OwnLogFolderOffersOnlyRotatedLogs) {
    auto logs = home / "Library/Logs/Pelmora";
    auto today = logging::utc_date(std::chrono::system_clock::now());
    write_file(logs / ("pelmora.log." + today), 5000);  // the current log
    write_file(logs / "pelmora-debug.log.2020-01-01", 400);
    write_file(logs / "notes.txt", 300);
    write_file(home / "Library/Logs/OtherApp/app.log", 10);

    auto before = scan();
    const auto* only_current = find(before, "user_logs");
    EXPECT_EQ(item_names(*only_current), std::vector<std::string>{"OtherApp"});

    write_file(logs / "pelmora.log.2020-01-01", 1000);
    auto r = scan();
    const auto* c = find(r, "user_logs");
    ASSERT_EQ(c->items.size(), 2u);
    const auto& rotated = c->items[0];
    EXPECT_EQ(rotated.path, logs.string());
    EXPECT_EQ(rotated.name, "Pelmora (rotated logs: 1)");
    EXPECT_EQ(rotated.size, 1000u);
    EXPECT_EQ(rotated.file_count, 1u);
    EXPECT_TRUE(rotated.is_directory);
    EXPECT_EQ(rotated.item_type, "user_logs");
    EXPECT_EQ(c->items[1].name, "OtherApp");
}

TEST(JunkScanGuards, NothingBelowTheOwnSupportFolderIsListed) {
    TempDir root;
    TempDir no_tools;
    auto home = root / "Library/Application Support/Pelmora/home";
    write_file(home / "Library/Caches/big.bin", 3000);
    write_file(home / "Library/Application Support/App/Cache/c", 2'000'000);
    ScopedEnv home_env("HOME", home.string());
    ScopedEnv path_env("PATH", no_tools.path().string());
    auto r = scan_junk_files_sync();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->total_size, 0u);
}

TEST_F(JunkScan, LanguageFoldersDownToDepthFiveCountedOnce) {
    auto apps = home / "Applications";
    write_file(apps / "Foo.app/Contents/Resources/de.lproj/Localizable.strings", 400);
    write_file(apps / "Foo.app/Contents/Resources/de.lproj/fr.lproj/nested.strings", 100);
    write_file(apps / "Foo.app/Contents/Resources/en.lproj/a", 900);
    write_file(apps / "Foo.app/Contents/Resources/Base.lproj/a", 900);
    write_file(apps / "Foo.app/Contents/Resources/pt-PT.lproj/a", 900);
    write_file(apps / "Foo.app/Contents/Resources/DE.lproj/a", 900);
    write_file(apps / "Foo.app/Contents/Resources/ja.lproj", 900);  // a file, not a folder
    fs::create_directories(apps / "Foo.app/Contents/Resources/it.lproj");
    write_file(apps / "a/b/c/d/ru.lproj/x", 200);    // depth 5
    write_file(apps / "a/b/c/d/e/es.lproj/x", 900);  // depth 6

    auto r = scan();
    const auto* c = find(r, "language_files");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(item_names(*c), (std::vector<std::string>{"Resources (de.lproj)", "d (ru.lproj)"}));
    EXPECT_EQ(c->items[0].path, (apps / "Foo.app/Contents/Resources/de.lproj").string());
    EXPECT_EQ(c->items[0].size, 500u);  // the nested fr.lproj is inside, not a second item
    EXPECT_EQ(c->items[0].file_count, 2u);
    EXPECT_TRUE(c->items[0].is_directory);
    EXPECT_EQ(c->items[0].item_type, "language_files");
    EXPECT_EQ(c->size, 700u);
    EXPECT_TRUE(c->safe_to_delete);
}

// An item's size is what deleting it frees, and deleting a link frees only
// the link: no link is an item, whichever walk meets it.
TEST_F(JunkScan, LinksAreNeverItems) {
    write_file(home / "elsewhere/big-folder/blob", 3'000'000);
    write_file(home / "elsewhere/big-file", 3'000'000);
    const std::pair<const char*, const char*> links[] = {
        {"Library/Application Support/AppL/Cache", "big-folder"},            // a cache folder by name
        {"Library/Application Support/Vendor/AppM/caches", "big-folder"},    // at depth three
        {"Applications/Foo.app/Contents/Resources/fr.lproj", "big-folder"},  // a language folder
        {"Library/Caches/com.linked", "big-folder"},                         // a location's child
        {"Library/Logs/linked.log", "big-file"},
        {".npm/_cacache/linked", "big-folder"},
    };
    for (const auto& [rel, target] : links) {
        fs::create_directories((home / rel).parent_path());
        fs::create_symlink(home / "elsewhere" / target, home / rel);
    }
    auto r = scan();
    for (const auto& c : r.categories) EXPECT_TRUE(c.items.empty()) << c.id << ": " << c.items[0].path;
    EXPECT_EQ(r.total_size, 0u);
}

// Virtual and network file systems mounted inside the home are never
// measured (real mounts: the tests run as root).
TEST_F(JunkScan, NonDiskMountsInsideTheHomeAreLeftOut) {
    write_file(home / "Library/Caches/com.app/x", 1000);
    auto support = home / "Library/Application Support";
    write_file(support / "AppY/Cache/blob", 2'000'000);
    test::ScopedMounts m;
    if (!m.mount(home / "Library/Caches/proc", "proc") ||          // a location's child
        !m.mount(home / "Library/Caches/com.app/ram", "tmpfs") ||  // inside a measured child
        !m.mount(support / "AppX/Cache", "sysfs") ||               // a cache folder by name
        !m.mount(support / "AppY/Cache/ram", "tmpfs") ||           // inside a cache folder
        !m.mount(home / "Applications/Foo.app/Contents/Resources/de.lproj", "sysfs"))
        GTEST_SKIP() << m.error();
    write_file(home / "Library/Caches/com.app/ram/in-memory", 5'000'000);
    write_file(support / "AppY/Cache/ram/in-memory", 5'000'000);

    auto r = scan();
    const auto* caches = find(r, "user_cache");
    ASSERT_EQ(caches->items.size(), 1u);
    EXPECT_EQ(caches->items[0].path, at("Library/Caches/com.app"));
    EXPECT_EQ(caches->items[0].size, 1000u);
    const auto* app = find(r, "app_support_caches");
    EXPECT_EQ(item_names(*app), std::vector<std::string>{"AppY Cache"});
    EXPECT_EQ(app->size, 2'000'000u);
    EXPECT_EQ(find(r, "language_files"), nullptr);
    EXPECT_EQ(r.total_size, 2'001'000u);
}

TEST_F(JunkScan, EmptyLanguageFolderAloneLeavesTheCategoryOut) {
    write_file(home / "Applications/Foo.app/Contents/Resources/fr.lproj/empty.strings", 0);
    EXPECT_EQ(find(scan(), "language_files"), nullptr);
}

TEST_F(JunkScan, CacheFoldersAtDepthTwoAndThreeAboveOneMillionBytes) {
    auto support = home / "Library/Application Support";
    write_file(support / "AppA/Cache/blob", 1'000'001);
    write_file(support / "AppB/CACHES/blob", 3'000'000);
    write_file(support / "Vendor/AppC/caches/blob", 2'000'000);
    write_file(support / "AppD/Cached/blob", 5'000'000);
    write_file(support / "AppE/CacheStorage/blob", 5'000'000);
    write_file(support / "AppF/Cache/blob", 1'000'000);
    write_file(support / "AppG/Shared Dictionary/Cache/blob", 5'000'000);
    write_file(support / "Shared Dictionary/Cache/blob", 5'000'000);
    write_file(support / "Pelmora/Cache/blob", 5'000'000);
    write_file(support / "Cache/blob", 5'000'000);        // depth 1
    write_file(support / "V/W/X/Cache/blob", 5'000'000);  // depth 4
    write_file(support / "AppH/Cache/part", 1'600'000);   // nested: counted once
    write_file(support / "AppH/Cache/Caches/part", 1'500'000);

    auto r = scan();
    const auto* c = find(r, "app_support_caches");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(item_names(*c),
              (std::vector<std::string>{"AppH Cache", "AppB Cache", "AppC Cache", "AppA Cache"}));
    EXPECT_EQ(c->items[0].size, 3'100'000u);
    EXPECT_EQ(c->items[0].file_count, 2u);
    EXPECT_EQ(c->items[2].path, (support / "Vendor/AppC/caches").string());
    EXPECT_EQ(c->items[3].size, 1'000'001u);
    EXPECT_EQ(c->size, 9'100'001u);
    EXPECT_EQ(c->file_count, 5u);
    // Nothing from Application Support reaches the children-scan categories.
    EXPECT_EQ(r.total_size, 9'100'001u);
}

TEST_F(JunkScan, EqualSizesKeepCatalogueAndListingOrder) {
    write_file(home / ".Trash/one", 500);
    write_file(home / ".Trash/two", 500);
    write_file(home / ".Trash/three", 500);
    write_file(home / "Library/Logs/app.log", 1500);
    write_file(home / "Library/Caches/small", 10);

    auto r = scan();
    // user_logs and trash tie at 1500 and keep catalogue order, ahead of the
    // smaller user_cache.
    ASSERT_GE(r.categories.size(), 3u);
    EXPECT_EQ(r.categories[0].id, "user_logs");
    EXPECT_EQ(r.categories[1].id, "trash");
    EXPECT_EQ(r.categories[2].id, "user_cache");
    std::vector<std::string> listing;
    for (const auto& e : fs::directory_iterator(home / ".Trash")) listing.push_back(e.path().filename());
    EXPECT_EQ(item_names(*find(r, "trash")), listing);
}

}  // namespace
}  // namespace pelmora::junk
