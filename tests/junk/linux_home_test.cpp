// The junk scan over a Linux home: XDG folders, the freedesktop Trash on the
// home and on other volumes, the system's crash folder, package caches, and
// the rule that a path is listed in one category only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "junk/junk_scan.hpp"
#include "logging/paths.hpp"
#include "category_lookup.hpp"
#include "logging/record_line.hpp"
#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"

namespace pelmora::junk {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;

// The numeric user id as text. The volume Trash folders below are named from it; for example, id
// 1000 gives `.Trash-1000` and `.Trash/1000`.
const std::string kUid = std::to_string(::getuid());

// A fixture home with the XDG variables unset, a fixture system folder for
// /var/crash and fixture volumes; no docker on PATH.
class LinuxHome : public ::testing::Test {
protected:
    // Each test fills these folders before calling scan(). `home` becomes HOME, and `system` is
    // passed as the system root, so `var/crash` is looked up below it.
    TempDir home;
    TempDir system;
    TempDir volumes;
    // An empty folder that scan() sets as PATH, so the scan can find no external program to run.
    TempDir no_tools;
    // Passed as the scan's volume list. It is empty unless a test fills it before calling scan().
    std::vector<std::string> mounts;
    // Every variable maps to nullopt, which leaves it unset for the scan. A test that assigns a
    // value here moves that location for its next scan().
    std::map<std::string, std::optional<std::string>> xdg{{"XDG_CACHE_HOME", std::nullopt},
                                                          {"XDG_DATA_HOME", std::nullopt},
                                                          {"XDG_CONFIG_HOME", std::nullopt},
                                                          {"XDG_STATE_HOME", std::nullopt}};

    // Sets HOME, PATH and the XDG variables only while this call runs, because every ScopedEnv
    // lives until the return. A failed scan is recorded, and an empty result is returned so the
    // test's own checks still run.
    JunkScanResult scan() {
        ScopedEnv home_env("HOME", home.path().string());
        ScopedEnv path_env("PATH", no_tools.path().string());
        // The number of XDG overrides follows the map, so they are held by pointer in a vector
        // rather than as named locals.
        std::vector<std::unique_ptr<ScopedEnv>> env;
        for (const auto& [name, value] : xdg) env.push_back(std::make_unique<ScopedEnv>(name, value));
        JunkScanOptions options;
        options.system_root = system.path();
        options.volumes = mounts;
        auto result = scan_junk_files_sync(options);
        EXPECT_TRUE(result.has_value());
        return result.value_or(JunkScanResult{});
    }
};

// Every listed path with the category that lists it; a path listed twice
// fails the test.
std::map<std::string, std::string> listed(const JunkScanResult& r) {
    // Maps each path to the first category that listed it. emplace leaves an existing entry alone,
    // so a second listing sets `fresh` to false, and the message names both categories.
    std::map<std::string, std::string> out;
    for (const auto& c : r.categories)
        for (const auto& item : c.items) {
            // An item's type must equal the id of the category that holds it.
            EXPECT_EQ(item.item_type, c.id) << item.path;
            auto [it, fresh] = out.emplace(item.path, c.id);
            EXPECT_TRUE(fresh) << item.path << " in " << it->second << " and " << c.id;
        }
    return out;
}

struct Case {
    const char* file;  // written below the home folder, or the root named by `where`
    // The number of bytes written to the file.
    uint64_t size;
    const char* category;  // "" when nothing may be listed for it
    // This can be a folder above `file` when the whole folder is one item; for example,
    // `.cache/thumbnails/large/a.png` is listed as `.cache/thumbnails`.
    const char* item;      // the listed path, relative like `file`
};

TEST_F(LinuxHome, EachLocationIsFoundInItsCategoryAndListedOnce) {
    // Entries with an empty category are written to disk but must not show up anywhere. Distinct
    // sizes keep the entries apart. The app cache pairs put a 2,000,000-byte cache next to a
    // 1,000,000-byte one that stays unlisted.
    const Case home_cases[] = {
        {".cache/thumbnails/large/a.png", 100, "user_cache", ".cache/thumbnails"},
        {".cache/fontconfig-cache", 50, "user_cache", ".cache/fontconfig-cache"},
        {".cache/pelmora/web/blob", 100, "", ""},  // our own cache folder
        {".cache/pip/http/a", 101, "dev_caches", ".cache/pip/http"},
        {".cache/yarn/v6/pkg/a", 102, "dev_caches", ".cache/yarn/v6"},
        {".cache/go-build/00/a-d", 103, "dev_caches", ".cache/go-build"},
        {".cache/pnpm/metadata/a", 104, "dev_caches", ".cache/pnpm/metadata"},
        {".local/share/pnpm/store/v3/a", 105, "dev_caches", ".local/share/pnpm/store/v3"},
        {".cache/composer/repo/a", 106, "dev_caches", ".cache/composer/repo"},
        {".nuget/packages/newtonsoft.json/a", 107, "dev_caches", ".nuget/packages/newtonsoft.json"},
        {".conda/pkgs/numpy-1.26/a", 108, "dev_caches", ".conda/pkgs/numpy-1.26"},
        {".cache/pypoetry/cache/repositories/a", 109, "dev_caches", ".cache/pypoetry/cache/repositories"},
        {".cache/pypoetry/artifacts/ab/a.whl", 110, "dev_caches", ".cache/pypoetry/artifacts/ab"},
        {".cache/pypoetry/virtualenvs/app-py3.11/a", 111, "", ""},
        {".ivy2/cache/org.scala/a", 112, "dev_caches", ".ivy2/cache/org.scala"},
        {".cache/coursier/v1/https/a", 113, "dev_caches", ".cache/coursier/v1/https"},
        {".cache/coursier/arc/jdk/a", 114, "", ""},
        {".cache/deno/npm/registry/a", 115, "dev_caches", ".cache/deno/npm"},
        {".cache/deno/location_data/a", 116, "", ""},
        {".cache/bazel/_bazel_ann/cache/repos/v1/a", 117, "dev_caches",
         ".cache/bazel/_bazel_ann/cache/repos"},
        {".cache/bazel/_bazel_ann/install/a", 118, "", ""},
        {".local/share/Trash/files/old.txt", 119, "trash", ".local/share/Trash/files/old.txt"},
        {".local/share/Trash/info/old.txt.trashinfo", 30, "", ""},
        {".local/share/xorg/Xorg.0.log", 120, "user_logs", ".local/share/xorg/Xorg.0.log"},
        {".xsession-errors.old", 121, "user_logs", ".xsession-errors.old"},
        {".xsession-errors", 122, "", ""},  // the running session's
        {".config/Code/Cache/a", 2'000'000, "app_support_caches", ".config/Code/Cache"},
        {".config/Code/Small/Cache/a", 1'000'000, "", ""},
        {".var/app/org.example.App/cache/a", 2'000'001, "app_support_caches",
         ".var/app/org.example.App/cache"},
    };
    for (const auto& c : home_cases) write_file(home / c.file, c.size);

    // Volumes and the system folder, relative to the fixture's volumes / system folder.
    const Case system_cases[] = {
        {"var/crash/_usr_bin_app.crash", 200, "crash_reports", "var/crash/_usr_bin_app.crash"},
    };
    // These paths are relative to the system root the fixture passes in, not to the real root.
    for (const auto& c : system_cases) write_file(system / c.file, c.size);
    // Shared form: `.Trash/<uid>/files/` inside a `.Trash` folder. Own form:
    // `.Trash-<uid>/files/`.
    const std::string shared_trash = ".Trash/" + kUid + "/files/";
    const std::string own_trash = ".Trash-" + kUid + "/files/";
    struct Volume {
        std::string file;
        bool sticky;
        std::string category;
    };
    // Volume Trash is listed per file, not as a folder. The shared form counts only when `.Trash`
    // carries the sticky bit.
    const Volume volume_files[] = {
        {"one/" + own_trash + "a.iso", false, "trash"},
        {"two/" + shared_trash + "b.iso", true, "trash"},
        {"three/" + shared_trash + "c.iso", false, ""},  // .Trash without the sticky bit
    };
    for (const auto& v : volume_files) {
        write_file(volumes / v.file, 300);
        // Only the second entry is sticky. The bit is added after its file is written, because the
        // `.Trash` folder exists only from then on.
        if (v.sticky) fs::permissions(volumes / "two/.Trash", fs::perms::sticky_bit, fs::perm_options::add);
    }
    // Volume four is in the list but holds nothing except the link made below.
    mounts = {(volumes / "one").string(), (volumes / "two").string(), (volumes / "three").string(),
              (volumes / "four").string()};
    // A Trash-named link on a volume leads elsewhere and is not the user's Trash.
    write_file(home / "Documents/report.odt", 400);
    fs::create_directories(volumes / "four");
    // The link points at the home's Documents folder. Since no expected entry exists for
    // report.odt, listing it through the link fails the comparison.
    fs::create_symlink(home / "Documents", volumes / "four" / (".Trash-" + kUid));

    auto found = listed(scan());
    std::map<std::string, std::string> expected;
    // `*c.category` is the first character, so cases with an empty category add nothing. Any
    // listing of such a case then shows up as an extra entry in `found`.
    for (const auto& c : home_cases)
        if (*c.category) expected[(home / c.item).string()] = c.category;
    for (const auto& c : system_cases) expected[(system / c.item).string()] = c.category;
    for (const auto& v : volume_files)
        if (!v.category.empty()) expected[(volumes / v.file).string()] = v.category;
    // Whole-map equality: a missing path, an extra path or a wrong category each fails here.
    EXPECT_EQ(found, expected);
}

TEST_F(LinuxHome, CrashReportsAndVolumeTrashOfOtherUsersAreLeftOut) {
    // chown to another owner needs root, so the test is skipped otherwise.
    if (!test::running_as_root()) GTEST_SKIP() << "needs to hand files to another user";
    write_file(system / "var/crash/mine.crash", 10);
    write_file(system / "var/crash/theirs.crash", 20);
    // A crash report owned by another account must be left out, even in the system crash folder.
    ASSERT_EQ(::chown((system / "var/crash/theirs.crash").c_str(), test::kNobodyId, test::kNobodyId), 0);
    // A .Trash-<uid> someone else made, and a <uid> folder inside a proper shared .Trash.
    write_file(volumes / ("one/.Trash-" + kUid + "/files/x"), 30);
    // The folder has the user's own Trash name but belongs to another account.
    ASSERT_EQ(::chown((volumes / ("one/.Trash-" + kUid)).c_str(), test::kNobodyId, test::kNobodyId), 0);
    write_file(volumes / ("two/.Trash/" + kUid + "/files/y"), 40);
    fs::permissions(volumes / "two/.Trash", fs::perms::sticky_bit, fs::perm_options::add);
    // The shared `.Trash` is sticky, but the per-user folder inside it belongs to another account.
    ASSERT_EQ(::chown((volumes / ("two/.Trash/" + kUid)).c_str(), test::kNobodyId, test::kNobodyId), 0);
    // And one of the user's own that every account can write into (and so plant in).
    write_file(volumes / ("three/.Trash-" + kUid + "/files/z"), 50);
    // perms::all replaces the mode with read, write and search for everyone.
    fs::permissions(volumes / ("three/.Trash-" + kUid), fs::perms::all);
    mounts = {(volumes / "one").string(), (volumes / "two").string(), (volumes / "three").string()};

    auto found = listed(scan());
    // Of everything written, only the user's own crash report remains.
    EXPECT_EQ(
        found,
        (std::map<std::string, std::string>{{(system / "var/crash/mine.crash").string(), "crash_reports"}}));
}

TEST_F(LinuxHome, CategoriesWithoutLinuxFoldersArePresentOnlyWhenTheyFoundSomething) {
    auto empty = scan();
    std::vector<std::string> ids;
    for (const auto& c : empty.categories) ids.push_back(c.id);
    // With nothing on disk, exactly these six categories are present, in this order.
    EXPECT_EQ(ids, (std::vector<std::string>{"user_cache", "user_logs", "trash", "crash_reports",
                                             "dev_caches", "app_support_caches"}));

    // A mail download folder has no Linux location, so its category appears only once something is
    // found there.
    write_file(home / "Library/Mail Downloads/a.pdf", 10);
    auto with_mail = scan();
    const auto* mail = find(with_mail, "mail_attachments");
    ASSERT_NE(mail, nullptr);
    // The size equals the single 10-byte file. The category must not be marked for deletion.
    EXPECT_EQ(mail->size, 10u);
    EXPECT_FALSE(mail->safe_to_delete);
}

TEST_F(LinuxHome, XdgVariablesMoveTheLocations) {
    TempDir elsewhere;
    xdg["XDG_CACHE_HOME"] = (elsewhere / "cache").string();
    xdg["XDG_DATA_HOME"] = (elsewhere / "data").string();
    // Relative values are ignored. The App cache under ~/.config is still expected below.
    xdg["XDG_CONFIG_HOME"] = "relative/config";  // not absolute: ~/.config is used
    write_file(elsewhere / "cache/app/a", 10);
    write_file(elsewhere / "cache/go-build/00/a", 20);
    write_file(elsewhere / "data/Trash/files/t", 30);
    // Once the cache base has moved, this folder must not be listed at all.
    write_file(home / ".cache/app/a", 40);  // no longer the cache folder
    write_file(home / ".config/App/Cache/a", 2'000'000);

    // go-build under the moved cache goes to dev_caches only. The listed() check catches it if
    // user_cache also takes it.
    auto found = listed(scan());
    EXPECT_EQ(found, (std::map<std::string, std::string>{
                         {(elsewhere / "cache/app").string(), "user_cache"},
                         {(elsewhere / "cache/go-build").string(), "dev_caches"},
                         {(elsewhere / "data/Trash/files/t").string(), "trash"},
                         {(home / ".config/App/Cache").string(), "app_support_caches"},
                     }));
}

// With the cache base pointed at the home or a user folder, the safe,
// preselected cache category offered the user's documents. Such a base is
// not used: the default cache folder is listed instead.
TEST_F(LinuxHome, ACacheBaseOverTheUsersFilesListsNothingOfThem) {
    write_file(home / "Documents/thesis.odt", 10);
    write_file(home / "Pictures/holiday.jpg", 20);
    write_file(home / ".cache/app/a", 30);
    // Each base overwrites the same map entry before its own scan. For every one of them, only the
    // default `~/.cache/app` is expected.
    for (const fs::path& base : {home.path(), home / "Documents", home / "Pictures"}) {
        xdg["XDG_CACHE_HOME"] = base.string();
        auto found = listed(scan());
        EXPECT_EQ(found, (std::map<std::string, std::string>{{(home / ".cache/app").string(), "user_cache"}}))
            << base;
    }
}

// Run by an ordinary account, the per-user categories list only what that
// account owns; entries another account left in the same folders are not the
// user's to remove.
TEST_F(LinuxHome, AnOrdinaryAccountIsOfferedOnlyItsOwnEntries) {
    if (!test::running_as_root()) GTEST_SKIP() << "needs to hand files to another user";
    write_file(home / ".cache/mine/a", 10);
    write_file(home / ".cache/theirs/a", 20);
    write_file(home / ".config/Mine/Cache/a", 2'000'000);
    write_file(home / ".config/Theirs/Cache/a", 2'000'000);
    write_file(home / ".local/share/Trash/files/mine", 30);
    write_file(home / ".local/share/Trash/files/theirs", 40);
    // The scan runs under another account, so that account is given the home.
    test::give_to_nobody(home.path());
    for (const char* theirs : {".cache/theirs", ".config/Theirs/Cache", ".local/share/Trash/files/theirs"})
        ASSERT_EQ(::chown((home / theirs).c_str(), 54321, 54321), 0) << theirs;
    test::open_to_everyone(home.path());

    // Runs the program's `scan_junk_files` call without privileges. It gets the same HOME, PATH
    // and unset XDG variables as the fixture's scan(), and its JSON answer is read from standard
    // output.
    auto run =
        test::run_pelmora_unprivileged({"call", "scan_junk_files"}, {{"HOME", home.path().string()},
                                                                     {"PATH", no_tools.path().string()},
                                                                     {"XDG_CACHE_HOME", std::nullopt},
                                                                     {"XDG_DATA_HOME", std::nullopt},
                                                                     {"XDG_CONFIG_HOME", std::nullopt},
                                                                     {"XDG_STATE_HOME", std::nullopt}});
    // The error output is shown when the run fails.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::set<std::string> paths;
    const Json answer = Json::parse(run.out);
    // Only the paths are checked here, gathered from every category into a set.
    for (const auto& category : answer["categories"])
        for (const auto& item : category["items"]) paths.insert(item["path"].get<std::string>());
    EXPECT_EQ(paths,
              (std::set<std::string>{(home / ".cache/mine").string(), (home / ".config/Mine/Cache").string(),
                                     (home / ".local/share/Trash/files/mine").string()}));
}

// The more specific category keeps a path that two locations reach.
TEST_F(LinuxHome, DiagnosticReportsAreCrashReportsOnly) {
    // Both the logs location and the crash report location reach this file. The listed() check
    // fails if both list it.
    write_file(home / "Library/Logs/DiagnosticReports/app.crash", 50);
    write_file(home / "Library/Logs/app.log", 60);
    auto found = listed(scan());
    EXPECT_EQ(found, (std::map<std::string, std::string>{
                         {(home / "Library/Logs/DiagnosticReports/app.crash").string(), "crash_reports"},
                         {(home / "Library/Logs/app.log").string(), "user_logs"},
                     }));
}

TEST_F(LinuxHome, OwnLogFolderIsOneRotatedLogItemWhereverItIs) {
    // The variables are set before log_dir() so the log folder is worked out from the fixture
    // home. They stay set through the scan below.
    ScopedEnv home_env("HOME", home.path().string());
    std::vector<std::unique_ptr<ScopedEnv>> env;
    for (const auto& [name, value] : xdg) env.push_back(std::make_unique<ScopedEnv>(name, value));
    auto logs = logging::log_dir();
    auto today = logging::utc_date(std::chrono::system_clock::now());
    // The current day's log is written with a different size from the old one. This shows that
    // only the older file counts toward the item.
    write_file(logs / ("pelmora.log." + today), 5000);
    write_file(logs / "pelmora.log.2020-01-01", 1000);

    auto r = scan();
    const auto* c = find(r, "user_logs");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->items.size(), 1u);
    EXPECT_EQ(c->items[0].path, logs.string());
    EXPECT_EQ(c->items[0].name, "Pelmora (rotated logs: 1)");
    // 1000 bytes: only the file from a past day is counted, and today's 5000 bytes are left out.
    EXPECT_EQ(c->items[0].size, 1000u);
    // Every category together lists one path, so nothing else lists the log folder or its files.
    EXPECT_EQ(listed(r).size(), 1u);
}

}  // namespace
}  // namespace pelmora::junk
