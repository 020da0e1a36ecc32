// The settings file: kept aside when unusable, unknown keys kept, and whole
// after two processes change it at once.
#include "rules/settings_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rules/rules_commands.hpp"
#include "support/fixtures.hpp"

namespace pelmora::rules {
namespace {

using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;

// Each test gets its own temporary home, with HOME and XDG_CONFIG_HOME pointing into it, so the
// settings path the code works out is `file` inside the temporary folder. `tmp` is declared first
// because every member after it is initialised from its path.
struct RulesHome {
    TempDir tmp;
    ScopedEnv home{"HOME", tmp.path().string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (tmp / "config").string()};
    // The tests write this path directly and later read it back, so it must match the path the
    // commands resolve from XDG_CONFIG_HOME.
    fs::path file = tmp / "config" / "pelmora" / "settings.json";

    // Finds the copies set aside by their "settings.json.bad-" prefix. directory_iterator throws
    // if the settings folder does not exist yet, so this is only called after something has
    // created it.
    std::vector<fs::path> kept_aside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename().native().starts_with("settings.json.bad-")) out.push_back(e.path());
        return out;
    }
};

// Each unusable body goes into a fresh home. Reading the rules must move it aside byte for byte,
// answer with no excluded folders, and name the aside copy in "problem". The problem stays
// reported until a later write succeeds and clears it.
TEST(RulesSettingsFile, UnusableFileIsKeptAsideAndReportedNeverReplaced) {
    const std::string bodies[] = {
        "{\"excluded_folders\": [",                 // not JSON
        "[\"/x\"]",                                 // not an object
        "{\"excluded_folders\": \"/home/x\"}",      // a list that is not one
        "{\"excluded_patterns\": [\"*.iso\", 3]}",  // a list holding a number
    };
    // A new RulesHome for every body keeps aside copies from earlier bodies from adding to the
    // count of one.
    for (const std::string& body : bodies) {
        RulesHome h;
        test::write_text(h.file, body);
        auto answer = get_user_rules_command();
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["excluded_folders"], Json::array()) << body;
        auto aside = h.kept_aside();
        ASSERT_EQ(aside.size(), 1u) << body;
        EXPECT_EQ(test::read_text(aside[0]), body);
        EXPECT_FALSE(fs::exists(h.file));
        const std::string problem = (*answer)["problem"].get<std::string>();
        EXPECT_NE(problem.find(aside[0].string()), std::string::npos) << problem;
        // Still reported after the file has gone, until a write succeeds.
        EXPECT_EQ((*get_user_rules_command())["problem"], problem);
        // Any accepted write is enough here: it is the success itself that must clear the stored
        // problem.
        ASSERT_TRUE(set_user_rules_command(RulesChange{{}, std::vector<std::string>{"*.iso"}, {}}));
        EXPECT_EQ((*get_user_rules_command())["problem"], nullptr);
    }
}

// Unknown keys and the position of each key must survive a rewrite that changes only the excluded
// folders.
TEST(RulesSettingsFile, RewriteKeepsUnknownKeysAndOrder) {
    RulesHome h;
    test::write_text(h.file, R"({"theme": "dark", "excluded_patterns": ["*.iso"], "future": {"a": [1, 2]}})");
    auto saved =
        set_user_rules_command(RulesChange{std::vector<std::string>{h.tmp.path().string() + "/x/"}, {}, {}});
    ASSERT_TRUE(saved) << saved.error();
    Json written = Json::parse(test::read_text(h.file));
    EXPECT_EQ(written["theme"], "dark");
    EXPECT_EQ(written["future"], Json::parse(R"({"a": [1, 2]})"));
    EXPECT_EQ(written["excluded_patterns"], Json::array({"*.iso"}));  // absent from the change: unchanged
    // The trailing slash of the requested folder is dropped: tmp + "/x/" is stored as tmp + "/x".
    EXPECT_EQ(written["excluded_folders"], Json::array({h.tmp.path().string() + "/x"}));
    // With keys sorted, "excluded_folders" would come first, so "theme" in first place shows the
    // file keeps its original key order.
    EXPECT_EQ(written.begin().key(), "theme");
    EXPECT_TRUE(h.kept_aside().empty());
}

// A refused change must not touch the file: its bytes are compared with what the first accepted
// write left.
TEST(RulesSettingsFile, RefusedChangeLeavesTheFileAlone) {
    RulesHome h;
    ASSERT_TRUE(set_user_rules_command(RulesChange{{}, std::vector<std::string>{".venv"}, {}}));
    const std::string before = test::read_text(h.file);
    auto refused =
        set_user_rules_command(RulesChange{std::vector<std::string>{h.tmp.path().string()}, {}, {}});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("Cannot exclude your home folder")) << refused.error();
    EXPECT_EQ(test::read_text(h.file), before);
}

// A folder at the settings path cannot be parsed or moved aside like a bad file. Scans refuse with
// the path in the message, a write is refused, and the folder stays where it is.
TEST(RulesSettingsFile, RulesThatCannotBeReadStopScansAndDeletionInsteadOfBeingDropped) {
    RulesHome h;
    ASSERT_TRUE(set_user_rules_command(RulesChange{{}, std::vector<std::string>{".venv"}, {}}));
    // A folder in place of the file: it exists and cannot be read as one.
    fs::remove(h.file);
    fs::create_directories(h.file);
    auto run = rules_for_run();
    ASSERT_FALSE(run);
    EXPECT_TRUE(run.error().starts_with("The settings file " + h.file.string() + " could not be read"))
        << run.error();
    auto refused = set_user_rules_command(RulesChange{{}, std::vector<std::string>{"*.iso"}, {}});
    EXPECT_FALSE(refused);
    EXPECT_TRUE(fs::is_directory(h.file));
    EXPECT_TRUE(h.kept_aside().empty());
}

// Two forked children each write their own 400-pattern version 40 times and reload after every
// write. A failed write, or a reload that reports a problem, makes the child exit with 1.
TEST(RulesSettingsFile, TwoProcessesWritingAtOnceLeaveOneWholeVersion) {
    RulesHome h;
    // Long lists make a torn or interleaved write visible.
    auto version = [](char tag) {
        std::vector<std::string> patterns;
        for (int i = 0; i < 400; ++i) patterns.push_back(std::string(1, tag) + std::to_string(i) + "*.bin");
        return patterns;
    };
    const auto a = version('a'), b = version('b');
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // Only the child runs this branch. ::_exit ends it without running the atexit handlers and
        // static destructors it inherited from the test process.
        if (children[c] == 0) {
            const auto& mine = c == 0 ? a : b;
            bool ok = true;
            for (int round = 0; round < 40; ++round) {
                // The update ignores the current rules and returns one complete known version, so
                // any mix of the two lists in the file would be visible.
                ok = ok && update_settings(h.file, [&](const UserRules&) -> Result<UserRules> {
                               return UserRules{{}, mine, {}};
                           }).has_value();
                ok = ok && load_settings(h.file).problem.empty();
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Both children must exit normally with status 0, which means none of their 80 operations
        // failed.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    LoadedSettings loaded = load_settings(h.file);
    EXPECT_EQ(loaded.problem, "");
    // The final file holds exactly one child's whole list, never a blend of the two.
    EXPECT_TRUE(loaded.rules.excluded_patterns == a || loaded.rules.excluded_patterns == b);
    EXPECT_TRUE(h.kept_aside().empty());
    // No file whose name contains ".tmp-" may be left in the settings folder after the concurrent
    // writes.
    for (const auto& e : fs::directory_iterator(h.file.parent_path()))
        EXPECT_FALSE(e.path().filename().native().find(".tmp-") != std::string::npos) << e.path();
}

}  // namespace
}  // namespace pelmora::rules
