// `pelmora usage --changes`: the change texts, the order by growth and the
// whole front against a folder that changed between two runs.
#include "cli/usage_changes.hpp"

#include <gtest/gtest.h>

#include "cli/reports.hpp"
#include "support/fixtures.hpp"

namespace pelmora::cli {
namespace {

// The change is size minus previous, with a sign, in decimal units. No previous size gives "new"
// and an equal size gives "0 B". For example, 700 MB against 1 GB is −300.00 MB. The last case
// differs by more than any int64 can hold, yet it must come out exact, and TB is not scaled
// further.
TEST(UsageChanges, ChangeTextsAndScanTimes) {
    const struct {
        uint64_t size;
        std::optional<uint64_t> previous;
        const char* shown;
    } cases[] = {
        {1'200'000'000, 0, "+1.20 GB"},     {700'000'000, 1'000'000'000, "-300.00 MB"},
        {5, std::nullopt, "new"},           {42, 42, "0 B"},
        {0, UINT64_MAX, "-18446744.07 TB"},
    };
    for (const auto& c : cases) EXPECT_EQ(change_text(c.size, c.previous), c.shown) << c.size;

    // The time is shown in local time, so TZ is fixed to UTC and reloaded with tzset to make the
    // text machine-independent.
    test::ScopedEnv tz("TZ", "UTC");
    ::tzset();
    // 12 December 2026, 14:02 UTC; the year shows only when it is not this one.
    const int64_t at = 1'797'084'120'000;
    // The scan time is in milliseconds and "now" is in seconds. One hour later is the same year,
    // so the year is left out.
    EXPECT_EQ(scan_time_text(at, at / 1000 + 3600), "12 December, 14:02");
    EXPECT_EQ(scan_time_text(1'762'524'120'000, at / 1000), "7 November 2025, 14:02");
}

TEST(UsageChanges, SortedByGrowthWithNewEntriesCountingAllTheirSize) {
    Json answer{{"path", "/d"},
                {"size", 100},
                {"previous_size", 90},
                {"children",
                 {{{"path", "/d/shrunk"}, {"size", 10}, {"previous_size", 50}, {"children", Json::array()}},
                  {{"path", "/d/same"}, {"size", 30}, {"previous_size", 30}, {"children", Json::array()}},
                  {{"path", "/d/new"}, {"size", 20}, {"previous_size", nullptr}, {"children", Json::array()}},
                  {{"path", "/d/grew"},
                   {"size", 40},
                   {"previous_size", 10},
                   {"children",
                    {{{"path", "/d/grew/a"}, {"size", 1}, {"previous_size", 1}},
                     {{"path", "/d/grew/b"}, {"size", 39}, {"previous_size", 9}}}}}}}};
    // Children are ordered by growth, largest first, and a new entry counts its whole size. Here
    // grew is +30, new +20, same 0 and shrunk −40.
    Json sorted = sorted_by_change(answer);
    std::vector<std::string> order;
    for (const Json& c : sorted["children"]) order.push_back(c["path"]);
    EXPECT_EQ(order, (std::vector<std::string>{"/d/grew", "/d/new", "/d/same", "/d/shrunk"}));
    // Sorting also reaches nested levels: b (+30) comes before a (0).
    EXPECT_EQ(sorted["children"][0]["children"][0]["path"], "/d/grew/b");
}

TEST(UsageChanges, FrontShowsTheChangeColumnAndPreviousSizes) {
    test::TempDir tmp;
    const auto dir = tmp / "d";
    test::write_file(dir / "grows/a", 2'000'000);
    test::write_file(dir / "goes/b", 1'000'000);
    // Pointing HOME and the XDG folders into the temp folder keeps the stored scan history inside
    // it and apart from other runs.
    const std::map<std::string, std::optional<std::string>> env{{"HOME", tmp.path().string()},
                                                                {"XDG_CACHE_HOME", (tmp / "cache").string()},
                                                                {"XDG_STATE_HOME", (tmp / "state").string()}};
    auto first = test::run_pelmora({"usage", dir.string(), "--changes"}, env);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_NE(first.out.find("No earlier scan of this folder to compare with"), std::string::npos)
        << first.out;

    test::write_file(dir / "grows/more", 1'200'000);
    std::filesystem::remove_all(dir / "goes");
    test::write_file(dir / "arrives/c", 300);
    // --sort change compares with the last scan even without --changes.
    auto second = test::run_pelmora({"usage", dir.string(), "--sort", "change"}, env);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_NE(second.out.find("Compared with the scan of "), std::string::npos) << second.out;
    // The whole folder changed by +1'200'000 − 1'000'000 + 300 = 200'300 bytes, shown as +200.30
    // KB.
    EXPECT_NE(second.out.find("(+200.30 KB)"), std::string::npos) << second.out;
    // grows is now 2'000'000 + 1'200'000 = 3.20 MB, which is +1.20 MB. It must come before
    // arrives, whose 300 bytes are all new.
    const size_t grows = second.out.find("3.20 MB    +1.20 MB      2  " + (dir / "grows").string() + "/");
    const size_t arrives = second.out.find("  300 B         new      1  " + (dir / "arrives").string() + "/");
    ASSERT_NE(grows, std::string::npos) << second.out;
    ASSERT_NE(arrives, std::string::npos) << second.out;
    EXPECT_LT(grows, arrives);

    auto csv = test::run_pelmora({"usage", dir.string(), "--changes", "--csv"}, env);
    ASSERT_EQ(csv.exit_code, 0) << csv.err;
    EXPECT_NE(csv.out.find("path,name,size,previous_size,file_count,is_dir,depth\r\n"), std::string::npos);
    // This run compares with the second one, where grows already had 3'200'000 bytes, so both
    // sizes match.
    EXPECT_NE(csv.out.find((dir / "grows").string() + ",grows,3200000,3200000,2,true,1\r\n"),
              std::string::npos)
        << csv.out;
    auto json = test::run_pelmora({"usage", dir.string(), "--json"}, env);
    ASSERT_EQ(json.exit_code, 0) << json.err;
    // The total from the run before, 2'000'000 + 1'200'000 + 300 bytes.
    EXPECT_EQ(Json::parse(json.out)["previous_size"], 3'200'300u);
}

// --keep-scans bounds the summaries kept, --no-history stores and compares
// nothing; values that cannot be are refused with the reason.
TEST(UsageChanges, KeepScansAndNoHistory) {
    test::TempDir tmp;
    const auto dir = tmp / "d";
    test::write_file(dir / "a", 1000);
    const std::map<std::string, std::optional<std::string>> env{{"HOME", tmp.path().string()},
                                                                {"XDG_CACHE_HOME", (tmp / "cache").string()},
                                                                {"XDG_STATE_HOME", (tmp / "state").string()}};
    const std::string d = dir.string();
    // Counts the stored usage summaries for the folder through the call subcommand, and gives 0 if
    // that call fails.
    auto stored = [&] {
        auto listed = test::run_pelmora(
            {"call", "list_scan_history", Json{{"targetPath", d}, {"kind", "usage"}}.dump()}, env);
        EXPECT_EQ(listed.exit_code, 0) << listed.err;
        return listed.exit_code == 0 ? Json::parse(listed.out).size() : 0;
    };
    // Three runs kept to 2 must leave only 2 summaries.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(test::run_pelmora({"usage", d, "--keep-scans", "2"}, env).exit_code, 0);
    EXPECT_EQ(stored(), 2u);
    auto quiet = test::run_pelmora({"usage", d, "--no-history", "--json"}, env);
    ASSERT_EQ(quiet.exit_code, 0) << quiet.err;
    // With --no-history there is no earlier scan in the answer, and the unchanged count shows
    // nothing was stored.
    EXPECT_FALSE(Json::parse(quiet.out).contains("previous_scan_time"));
    EXPECT_EQ(stored(), 2u);

    // Each pair is the extra arguments and text that stderr must contain. The options themselves
    // are named in that text, except for --sort change, whose reason is given in full.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } refused[] = {
        {{"--keep-scans", "0"}, "--keep-scans"},
        {{"--keep-scans", "101"}, "--keep-scans"},
        {{"--keep-scans", "ten"}, "--keep-scans"},
        {{"--no-history", "--changes"}, "--changes"},
        {{"--no-history", "--keep-scans", "3"}, "--keep-scans"},
        {{"--no-history", "--sort", "change"}, "--sort change compares with the previous scan"},
    };
    for (const auto& c : refused) {
        std::vector<std::string> args{"usage", d};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = test::run_pelmora(args, env);
        EXPECT_NE(run.exit_code, 0) << c.args[0];
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    // Refused runs must store nothing either.
    EXPECT_EQ(stored(), 2u);
}

}  // namespace
}  // namespace pelmora::cli
