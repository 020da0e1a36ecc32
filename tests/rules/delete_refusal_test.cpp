// delete_files refuses, item by item, whatever the user's rules cover, so a
// list made before a rule changed cannot get past it. Fixture folders only.
#include <gtest/gtest.h>

#include "app/registry.hpp"
#include "cleanup/deletion.hpp"
#include "rules/rules_commands.hpp"
#include "support/fixtures.hpp"

namespace pelmora::cleanup {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

TEST(RulesDeleteRefusal, RefusesEachCoveredPathAndRemovesTheRest) {
    TempDir tmp;
    const fs::path home = tmp / "home";
    for (const char* rel : {"archive/old.txt", "archive/sub/x", "Downloads/disc.iso", "Downloads/plain.txt",
                            "Pictures/a.jpg", "Projects/app/main.c", "Projects/keep/data", "Other/b.jpg"})
        test::write_file(home / rel, 10);
    // The link reaches an excluded folder under another name, so deleting through it must still be
    // refused.
    fs::create_symlink(home / "archive", home / "to-archive");
    // The fields are, in order, excluded folders, excluded patterns and reference folders.
    const UserRules rules{{(home / "archive").string(), (home / "Projects/keep").string()},
                          {"*.iso"},
                          {(home / "Pictures").string()}};
    struct Case {
        std::string rel;
        bool from_review;
        std::string refusal;  // empty: removed
    };
    const std::string excluded = "excluded by your rules";
    // The cases run one after another on the same tree, and Projects is refused before
    // Projects/app is removed. Its message names the excluded folder it holds instead of the plain
    // reason.
    const Case cases[] = {
        {"archive", false, excluded},
        {"archive/sub/x", false, excluded},
        {"to-archive/old.txt", false, excluded},  // through a link to the folder
        {"archive/../archive/old.txt", false, excluded},
        {"Downloads/disc.iso", false, excluded},
        {"Projects", false,
         "it holds " + (home / "Projects/keep").string() + ", which is excluded by your rules"},
        {"Pictures/a.jpg", true, excluded},  // a reference copy, asked by the duplicate review
        {"Other/b.jpg", true, ""},
        {"Downloads/plain.txt", false, ""},
        {"Projects/app", false, ""},
    };
    for (const Case& c : cases) {
        const std::string path = (home / c.rel).string();
        // With from_review set, reference folders count as covered too; without it they do not, as
        // the last call shows.
        auto reply = delete_files_command({path}, Mode::Permanent, RequestRules{rules, c.from_review});
        ASSERT_TRUE(reply) << reply.error();
        const Json& failed = (*reply)["failed"];
        if (c.refusal.empty()) {
            EXPECT_TRUE(failed.empty()) << c.rel << ": " << failed.dump();
            EXPECT_EQ((*reply)["deleted_count"], 1) << c.rel;
            // symlink_status is used so that a link left behind would still count as existing.
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << c.rel;
        } else {
            // A refusal appears in failed as "path: reason", one entry per refused path, and
            // nothing is deleted.
            EXPECT_EQ(failed, Json::array({path + ": " + c.refusal})) << c.rel;
            EXPECT_EQ((*reply)["deleted_count"], 0) << c.rel;
            EXPECT_TRUE(fs::exists(path)) << c.rel;
        }
    }
    // Outside the duplicate review a reference folder is an ordinary folder.
    auto plain =
        delete_files_command({(home / "Pictures/a.jpg").string()}, Mode::Permanent, RequestRules{rules});
    ASSERT_TRUE(plain);
    EXPECT_TRUE((*plain)["failed"].empty());
}

TEST(RulesDeleteRefusal, TheCommandReadsTheSavedRulesOnEveryCall) {
    TempDir tmp;
    ScopedEnv home_env("HOME", tmp.path().string());
    ScopedEnv config_env("XDG_CONFIG_HOME", (tmp / "config").string());
    const fs::path file = tmp / "Pictures" / "a.jpg";
    test::write_file(file, 10);
    ASSERT_TRUE(rules::set_user_rules_command(
        rules::RulesChange{{}, {}, std::vector<std::string>{(tmp / "Pictures").string()}}));
    // The command is sent by name through handle_command. The work runner calls work inline, so
    // the reply is set before run returns, and if no reply comes the result is a failure.
    auto run = [&](Json args) {
        std::optional<Reply> answer;
        CallContext ctx;
        handle_command(
            "delete_files", args, ctx, [&](Reply r) { answer = std::move(r); },
            [](std::function<void()> work) { work(); });
        return answer.value_or(fail("no answer"));
    };
    // Pictures is only a reference folder, so this refusal needs the review flag.
    auto refused = run(Json{{"paths", {file.string()}}, {"fromDuplicateReview", true}});
    ASSERT_TRUE(refused) << refused.error();
    EXPECT_EQ((*refused)["failed"], Json::array({file.string() + ": excluded by your rules"}));
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(rules::set_user_rules_command(rules::RulesChange{{}, std::vector<std::string>{"*.jpg"}, {}}));
    // Without the review flag only the newly saved pattern can refuse the file; two different
    // refusals on consecutive calls show each call reads the rules saved just before it.
    auto by_pattern = run(Json{{"paths", {file.string()}}});
    ASSERT_TRUE(by_pattern);
    EXPECT_EQ((*by_pattern)["failed"], Json::array({file.string() + ": excluded by your rules"}));
    EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace pelmora::cleanup
