// Scans run by an ordinary account over a home with a folder it cannot read
// say so: the answer counts and names the folder, and the command line warns
// on standard error, instead of presenting what it could read as the whole.
#include <gtest/gtest.h>

#include "base/reply.hpp"
#include "cli/unreadable_warning.hpp"
#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"

namespace pelmora::test {
namespace {

TEST(UnreadableFolders, EveryScanAnswerCountsAndNamesThemAndTheCommandLineWarns) {
    TempDir home;
    write_file(home / "Documents/readable/a.bin", 4096);
    write_file(home / "Documents/readable/b.bin", 4096);
    write_file(home / "Documents/Private/secret.bin", 4096);
    open_to_everyone(home.path());
    give_to_nobody(home.path());
    fs::permissions(home / "Documents/Private", fs::perms::none);
    const std::string docs = (home / "Documents").string();
    const std::string locked = (home / "Documents/Private").string();

    struct Case {
        std::string command;
        Json args;
    } cases[] = {
        {"scan_large_files", Json{{"roots", {docs}}, {"minSizeBytes", 1}}},
        {"scan_duplicate_files", Json{{"roots", {docs}}, {"minSizeBytes", 1}}},
        {"scan_disk_for_explorer", Json{{"targetPath", docs}, {"minSizeMb", 0}}},
    };
    for (const Case& c : cases) {
        auto run = run_pelmora_unprivileged({"call", c.command, c.args.dump()},
                                            {{"HOME", home.path().string()}, {"PATH", "/nonexistent"}});
        ASSERT_EQ(run.exit_code, 0) << c.command << ": " << run.err;
        const Json answer = Json::parse(run.out);
        EXPECT_EQ(answer["unreadable_folder_count"], 1) << c.command;
        EXPECT_EQ(answer["unreadable_folders"], Json::array({locked})) << c.command;
        EXPECT_EQ(run.err, "pelmora: 1 folder could not be read: " + locked + "\n") << c.command;
    }

    // Nothing to report: the fields say so and nothing is printed.
    fs::permissions(home / "Documents/Private", fs::perms::owner_all);
    auto run = run_pelmora_unprivileged({"call", "scan_large_files", cases[0].args.dump()},
                                        {{"HOME", home.path().string()}, {"PATH", "/nonexistent"}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out)["unreadable_folder_count"], 0);
    EXPECT_EQ(run.err, "");
}

TEST(UnreadableFolders, WarningNamesTheFirstFewAndHowManyMore) {
    struct Case {
        Json answer;
        std::string warning;
    } cases[] = {
        {Json{{"unreadable_folder_count", 0}, {"unreadable_folders", Json::array()}}, ""},
        {Json{{"files", Json::array()}}, ""},
        {Json::array(), ""},
        {Json{{"unreadable_folder_count", 2}, {"unreadable_folders", {"/h/a", "/h/b"}}},
         "pelmora: 2 folders could not be read: /h/a, /h/b"},
        {Json{{"unreadable_folder_count", 7}, {"unreadable_folders", {"/h/a", "/h/b"}}},
         "pelmora: 7 folders could not be read: /h/a, /h/b and 5 more"},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::unreadable_warning(c.answer), c.warning) << c.answer.dump();
}

}  // namespace
}  // namespace pelmora::test
