// `pelmora rules` and the run-only rule options of the scan subcommands.
#include <gtest/gtest.h>

#include "base/reply.hpp"
#include "support/fixtures.hpp"

namespace pelmora::test {
namespace {

// Two identical 2,000,000-byte photos form one duplicate pair, and a 3,000,000-byte movie gives a
// third large file.
struct RulesHome {
    TempDir home;
    TempDir state;
    FakeTools tools;
    RulesHome() {
        write_file(home / "Downloads/photo.jpg", 2'000'000, 'p');
        write_file(home / "Pictures/photo.jpg", 2'000'000, 'p');
        write_file(home / "Videos/movie.mkv", 3'000'000, 'm');
        tools.add("docker", "exit 1");
    }
    std::string at(const std::string& rel) const { return (home / rel).string(); }
    // XDG_CONFIG_HOME is unset, so saved rules go under the fixture home's .config, where the
    // refusal test checks that none were written.
    RunResult run(std::vector<std::string> args) const {
        return run_pelmora(args, {{"HOME", home.path().string()},
                                  {"PATH", tools.path_env()},
                                  {"XDG_STATE_HOME", state.path().string()},
                                  {"XDG_CONFIG_HOME", std::nullopt}});
    }
    // Appends --json and expects exit 0. Parsing with exceptions off gives a discarded value
    // instead of throwing when the output is not JSON.
    Json json(std::vector<std::string> args) const {
        args.push_back("--json");
        RunResult r = run(args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return Json::parse(r.out, nullptr, false);
    }
};

std::vector<std::string> large_paths(const Json& answer) {
    std::vector<std::string> out;
    for (const Json& f : answer["files"]) out.push_back(f["path"]);
    return out;
}

TEST(RulesFront, SavedRulesAndRunOnlyRulesReachEveryScan) {
    RulesHome fx;
    RunResult added = fx.run({"rules", "add-folder", fx.at("Videos")});
    ASSERT_EQ(added.exit_code, 0) << added.err;
    EXPECT_NE(added.out.find("Excluded folders:\n  " + fx.at("Videos") + "\n"), std::string::npos)
        << added.out;
    EXPECT_EQ(fx.json({"rules"})["excluded_folders"], Json::array({fx.at("Videos")}));

    // The saved exclusion of Videos keeps the 3 MB movie out of a 1M scan that it would otherwise
    // pass.
    EXPECT_EQ(large_paths(fx.json({"large", "--min-size", "1M"})),
              (std::vector<std::string>{fx.at("Downloads/photo.jpg"), fx.at("Pictures/photo.jpg")}));
    // Added for one run only: the saved rules do not change.
    EXPECT_EQ(large_paths(fx.json({"large", "--min-size", "1M", "--exclude", "*.jpg"})),
              std::vector<std::string>{});
    // With Pictures excluded, only one copy of the photo is scanned, so no group remains.
    EXPECT_EQ(fx.json({"dupes", "--exclude-dir", fx.at("Pictures")})["total_groups"], 0);
    Json referenced = fx.json({"dupes", "--reference", fx.at("Pictures")});
    ASSERT_EQ(referenced["total_groups"], 1);
    // Only the copy under the reference folder is flagged.
    for (const Json& f : referenced["groups"][0]["files"])
        EXPECT_EQ(f["in_reference_folder"], f["path"] == fx.at("Pictures/photo.jpg")) << f["path"];
    Json saved = fx.json({"rules"});
    EXPECT_EQ(saved["excluded_patterns"], Json::array());
    EXPECT_EQ(saved["reference_folders"], Json::array());

    // The trailing slash still matches the saved folder rule.
    ASSERT_EQ(fx.run({"rules", "remove", fx.at("Videos") + "/"}).exit_code, 0);
    // With the folder rule gone, a 2.5M threshold lets only the 3 MB movie through and leaves out
    // the 2 MB photos.
    EXPECT_EQ(large_paths(fx.json({"large", "--min-size", "2.5M"})),
              std::vector<std::string>{fx.at("Videos/movie.mkv")});
}

TEST(RulesFront, RefusalsSayWhyAndChangeNothing) {
    RulesHome fx;
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"rules", "add-folder", fx.home.path().string()}, "Cannot exclude your home folder"},
        {{"rules", "add-pattern", "[oops"}, "Invalid pattern \"[oops\""},
        {{"rules", "remove", "*.nothing"}, "no such rule: *.nothing"},
        {{"large", "--exclude", "a/b"}, "Invalid pattern \"a/b\""},
    };
    for (const Case& c : cases) {
        RunResult r = fx.run(c.args);
        EXPECT_EQ(r.exit_code, 1) << c.error;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(fx.home / ".config/pelmora/settings.json"));
}

}  // namespace
}  // namespace pelmora::test
