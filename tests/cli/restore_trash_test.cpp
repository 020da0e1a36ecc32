// `pelmora restore` and `pelmora trash` on a fixture home, and the record of
// the last `pelmora clean --trash` that `restore --last` takes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

#include "base/reply.hpp"
#include "cli/cli_home.hpp"

namespace pelmora::test {
namespace {

// Each test gets a fresh CliHome, so the Trash and the record of the last clean start empty, and
// SetUp writes three 500-byte files under Documents. clean() passes absolute paths to `clean
// --yes`, which moves them to the Trash because no --permanent is given. Its ASSERT_EQ only leaves
// clean() itself, so the calling test goes on after a failed clean.
struct Restore : ::testing::Test {
    CliHome fx;
    void SetUp() override {
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) write_file(fx.home / "Documents" / name, 500);
    }
    void clean(const std::vector<std::string>& rel) {
        std::vector<std::string> args{"clean", "--yes"};
        for (const auto& r : rel) args.push_back(fx.at(r));
        RunResult r = fx.run(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
};

TEST_F(Restore, APathComesBackFromItsMostRecentEntry) {
    clean({"Documents/a.txt"});
    ASSERT_FALSE(fs::exists(fx.home / "Documents/a.txt"));
    // Named as the user would, relative to where they stand.
    RunResult r = fx.run({"restore", "a.txt"}, fx.home / "Documents");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Restored 1 item (500 B).\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(fs::file_size(fx.home / "Documents/a.txt"), 500u);
    // Both folders being empty shows that the restore took the item out of files/ and also removed
    // its .trashinfo from info/.
    EXPECT_TRUE(fs::is_empty(fx.trash() / "files"));
    EXPECT_TRUE(fs::is_empty(fx.trash() / "info"));
    // What came back is off the record of the clean, which then lists nothing.
    RunResult last = fx.run({"restore", "--last"});
    EXPECT_EQ(last.exit_code, 1);
    EXPECT_NE(last.err.find("nothing to restore"), std::string::npos) << last.err;
}

TEST_F(Restore, LastTakesBackEverythingTheLastCleanMovedAndNothingElse) {
    clean({"Documents/a.txt"});
    // The second clean replaces the record of the first, so --last covers only b.txt and c.txt: 2
    // items, and 2 × 500 = 1000 bytes.
    clean({"Documents/b.txt", "Documents/c.txt"});
    RunResult r = fx.run({"restore", "--last", "--json"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Json answer = Json::parse(r.out);
    EXPECT_EQ(answer["restored_count"], 2);
    EXPECT_EQ(answer["restored_size"], 1000);
    EXPECT_EQ(answer["failed"], Json::array());
    EXPECT_TRUE(fs::exists(fx.home / "Documents/b.txt"));
    EXPECT_TRUE(fs::exists(fx.home / "Documents/c.txt"));
    EXPECT_FALSE(fs::exists(fx.home / "Documents/a.txt")) << "an earlier clean is not the last one";
    // Each clean replaces the record; once all of it is back there is nothing more.
    RunResult again = fx.run({"restore", "--last"});
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_EQ(again.out, "");
    // With every recorded item back, the record file itself is removed rather than left empty.
    EXPECT_FALSE(fs::exists(fx.state / "pelmora/last-clean.json"));
    // A permanent clean is no clean to restore.
    ASSERT_EQ(fx.run({"clean", "--yes", "--permanent", fx.at("Documents/b.txt")}).exit_code, 0);
    EXPECT_EQ(fx.run({"restore", "--last"}).exit_code, 1);
}

TEST_F(Restore, NothingToRestoreIsAFailure) {
    const std::string never = fx.at("Documents/never-trashed.txt");
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string err;
        std::string out;
    } cases[] = {
        {{"restore", never},
         1,
         "pelmora: could not restore " + never + ": nothing in the Trash came from this path\n",
         "Nothing was restored.\n"},
        {{"restore", "--last"}, 1, "nothing to restore", ""},
        {{"restore"}, 2, "restore needs the paths to put back, or --last", ""},
        {{"restore", "--last", never}, 2, "excludes", ""},
        // One message for a refused request, not the log's record beside it.
        {{"restore", fx.home.path().string()},
         1,
         "pelmora: Cannot restore to user home directory: " + fx.home.path().string() + "\n",
         ""},
    };
    // Usage errors exit 2 and failed requests exit 1. err is matched as a substring, and when the
    // expected text ends in a newline it must be the whole of standard error, so that no log
    // record appears beside the message.
    for (const Case& c : cases) {
        RunResult r = fx.run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.err.ends_with("\n")) {
            EXPECT_EQ(r.err, c.err);
        }
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(Restore, APartialFailureExitsOneAndKeepsWhatFailedOnRecord) {
    clean({"Documents/a.txt", "Documents/b.txt"});
    // A new file now stands where b.txt was, so its restore must fail while a.txt still comes back
    // and the exit code is 1.
    write_text(fx.home / "Documents/b.txt", "new since");
    RunResult r = fx.run({"restore", "--last"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Restored 1 item (500 B).\n");
    EXPECT_EQ(r.err, "pelmora: could not restore " + fx.at("Documents/b.txt") +
                         ": something exists at this path now, so it is not restored over it\n");
    EXPECT_EQ(fs::file_size(fx.home / "Documents/a.txt"), 500u);
    EXPECT_EQ(read_text(fx.home / "Documents/b.txt"), "new since") << "nothing is restored over it";

    // Once the way is clear, --last brings back what is still missing.
    fs::remove(fx.home / "Documents/b.txt");
    // The failed entry stayed on the record, so a second --last restores only b.txt, and the
    // output counts 1 item of 500 bytes.
    RunResult retry = fx.run({"restore", "--last"});
    EXPECT_EQ(retry.exit_code, 0) << retry.err;
    EXPECT_EQ(retry.out, "Restored 1 item (500 B).\n");
    EXPECT_EQ(fs::file_size(fx.home / "Documents/b.txt"), 500u);
}

TEST_F(Restore, ADamagedRecordIsSaidAndNothingIsRestored) {
    clean({"Documents/a.txt"});
    // Truncated JSON: the record cannot be parsed, so --last must report the damage and restore
    // nothing.
    write_text(fx.state / "pelmora/last-clean.json", "{\"trashed\": [");
    RunResult r = fx.run({"restore", "--last"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("last-clean.json, is damaged"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(fx.home / "Documents/a.txt"));
}

// A Trash written by hand, as a desktop leaves it: dates a second and more
// apart, a folder, names that info files percent-encode.
struct TrashListing : ::testing::Test {
    CliHome fx;
    struct Item {
        std::string name;      // in files/
        std::string original;  // relative to the home
        std::string date;
        uint64_t size;
    };
    // Two dates one second apart (08:00:00 and 08:00:01) check that ordering reaches the seconds.
    // The names with a space and a percent sign check the decoding of Path.
    std::vector<Item> items{
        {"notes.txt", "Documents/notes.txt", "2025-03-07T14:02:09", 120},
        {"My Notes.txt", "Documents/My Notes.txt", "2025-06-01T08:00:00", 300},
        {"pics", "Pictures/pics", "2024-12-31T23:59:59", 4000},
        {"100%.txt", "Downloads/100%.txt", "2025-06-01T08:00:01", 7},
    };
    void SetUp() override {
        for (const Item& item : items) {
            // "pics" is a folder whose two files add up to 1500 + 2500 = 4000 bytes, the size its
            // Item expects.
            if (item.name == "pics") {
                write_file(fx.trash() / "files/pics/a.jpg", 1500);
                write_file(fx.trash() / "files/pics/deeper/b.jpg", 2500);
            } else {
                write_file(fx.trash() / "files" / item.name, item.size);
            }
            // Only space and '%' are encoded, which is enough for these paths. For example,
            // "Downloads/100%.txt" is recorded as ".../Downloads/100%25.txt" and must be listed
            // decoded.
            std::string encoded;
            for (char c : fx.at(item.original)) {
                if (c == ' ')
                    encoded += "%20";
                else if (c == '%')
                    encoded += "%25";
                else
                    encoded += c;
            }
            write_text(fx.trash() / "info" / (item.name + ".trashinfo"),
                       "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + item.date + "\n");
        }
    }
};

TEST_F(TrashListing, NewestFirstWithSizesAndOriginalPaths) {
    RunResult json = fx.run({"trash", "--json"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    // Only entries under the fixture home are compared, so entries from any other Trash the
    // listing includes are ignored.
    std::vector<Json> mine;
    for (const Json& entry : Json::parse(json.out))
        if (entry["path"].get<std::string>().starts_with(fx.home.path().string())) mine.push_back(entry);
    std::vector<Item> newest_first = items;
    // These dates sort correctly as plain strings in this fixed format, so newest first gives
    // 100%.txt, My Notes.txt, notes.txt, then pics.
    std::ranges::sort(newest_first, std::greater{}, &Item::date);
    ASSERT_EQ(mine.size(), newest_first.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        SCOPED_TRACE(newest_first[i].name);
        EXPECT_EQ(mine[i]["path"], fx.at(newest_first[i].original));
        EXPECT_EQ(mine[i]["size"], newest_first[i].size);
        EXPECT_EQ(mine[i]["deletion_date"], newest_first[i].date);
        EXPECT_EQ(mine[i]["is_dir"], newest_first[i].name == "pics");
        EXPECT_EQ(mine[i]["trash_path"], (fx.trash() / "files" / newest_first[i].name).string());
    }

    RunResult text = fx.run({"trash"});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    // The line holding the newest item's path is cut out so that its date column (with 'T'
    // replaced by a space) and its size column ("7 B") can be checked.
    const auto first = text.out.find(fx.at("Downloads/100%.txt"));
    ASSERT_NE(first, std::string::npos) << text.out;
    const auto line_start = text.out.rfind('\n', first) + 1;
    const std::string line = text.out.substr(line_start, text.out.find('\n', first) - line_start);
    EXPECT_TRUE(line.starts_with("2025-06-01 08:00:01  ")) << line;
    EXPECT_TRUE(line.ends_with(" 7 B  " + fx.at("Downloads/100%.txt"))) << line;
    EXPECT_LT(first, text.out.find(fx.at("Documents/notes.txt")));
    // A folder is listed with a trailing slash.
    EXPECT_NE(text.out.find(fx.at("Pictures/pics") + "/\n"), std::string::npos) << text.out;
    RunResult csv = fx.run({"trash", "--csv"});
    // The CSV columns are path, size, is_dir, deletion_date and trash_path. The path has a space
    // but no comma or quote, so it is written without quotes.
    EXPECT_NE(csv.out.find(fx.at("Documents/My Notes.txt") + ",300,false,2025-06-01T08:00:00,"),
              std::string::npos)
        << csv.out;
}

// trash-list (trash-cli) reads the same Trash: it must name the same items
// with the same dates.
TEST_F(TrashListing, AgreesWithTrashList) {
    if (!fs::exists("/usr/bin/trash-list")) GTEST_SKIP() << "no trash-list here (Debian's trash-cli)";
    // Keeps only lines naming a path under the fixture home. Both listings are reduced the same
    // way, so anything else in either is ignored.
    auto lines_under_home = [&](const std::string& text) {
        std::multiset<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find(" " + fx.home.path().string() + "/") != std::string::npos) out.insert(line);
        return out;
    };
    TempDir io;
    // XDG_DATA_HOME is unset so that trash-list, like pelmora, uses the Trash under the fixture's
    // HOME.
    const std::string env = "env -u XDG_DATA_HOME HOME='" + fx.home.path().string() + "' ";
    const std::string cmd =
        env + "trash-list > '" + (io / "list").string() + "' 2> '" + (io / "err").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << read_text(io / "err");
    std::multiset<std::string> theirs = lines_under_home(read_text(io / "list"));

    RunResult json = fx.run({"trash", "--json"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    std::string ours_text;
    // Rebuilds lines as "YYYY-MM-DD HH:MM:SS path" from the JSON listing so they can be compared
    // line for line with trash-list's output.
    for (const Json& entry : Json::parse(json.out)) {
        std::string date = entry["deletion_date"];
        std::ranges::replace(date, 'T', ' ');
        ours_text += date + " " + entry["path"].get<std::string>() + "\n";
    }
    std::multiset<std::string> ours = lines_under_home(ours_text);
    EXPECT_EQ(ours.size(), items.size());
    // Multisets compare the items regardless of order, and duplicate lines still count.
    EXPECT_EQ(ours, theirs);
}

TEST(TrashListingEmpty, SaysSo) {
    CliHome fx;
    RunResult r = fx.run({"trash", "--csv"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // An empty Trash still gets its CSV header row, ending in CRLF.
    EXPECT_TRUE(r.out.starts_with("path,size,is_dir,deletion_date,trash_path\r\n")) << r.out;
}

}  // namespace
}  // namespace pelmora::test
