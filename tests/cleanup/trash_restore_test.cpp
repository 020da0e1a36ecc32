// restore_from_trash: what delete_files moved to the Trash comes back where it
// was, as it was, and never over something that took its place.
#include "cleanup/trash_restore.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "cleanup/trash_info_file.hpp"
#include "trash_fixtures.hpp"

namespace pelmora::cleanup {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;
using test::write_text;
using namespace trash_test;

// As with to_trash, a refusal of the whole request fails the test and yields an empty Json.
Json restore(const std::vector<std::string>& paths) {
    auto reply = restore_from_trash_command(paths);
    EXPECT_TRUE(reply.has_value()) << reply.error();
    return reply ? *reply : Json();
}

TEST(TrashRestore, RoundTripBringsBackContentModeAndTheSameFile) {
    FixtureHome h;
    const fs::path file = h.home / "docs/report 1.txt";
    write_text(file, "quarterly figures");
    fs::permissions(file, fs::perms(0640));
    write_file(h.home / "docs/photos/a.jpg", 700);
    const std::string folder = (h.home / "docs/photos").string() + "/";  // as the interface may send it
    const ino_t inode = inode_of(file);
    Json trashed = to_trash({file.string(), folder});
    ASSERT_EQ(trashed["trashed"].size(), 2u);
    // The folder, and only the folder, has its disk usage cached for the desktop.
    std::smatch size_line;
    const std::string sizes = read_text(h.trash() / "directorysizes");
    // Exactly one line, for photos: the file gets no directorysizes entry.
    ASSERT_TRUE(std::regex_match(sizes, size_line, std::regex("(\\d+) (\\d+) photos\n"))) << sizes;
    // This is disk usage, so it is at least the 700 content bytes.
    EXPECT_GE(std::stoull(size_line[1]), 700u);
    // The second field is the info file's mtime in seconds.
    EXPECT_EQ(std::stoll(size_line[2]), lstat_of(h.trash() / "info/photos.trashinfo").st_mtim.tv_sec);

    Json answer = restore(trashed["trashed"].get<std::vector<std::string>>());

    // 717 is the 17 bytes of "quarterly figures" plus the 700 of a.jpg; comparing dumps also fixes
    // the key order.
    EXPECT_EQ(answer.dump(), Json({{"restored_count", 2},
                                   {"restored_size", 717},
                                   {"restored", Json::array({file.string(), folder})},
                                   {"failed", Json::array()}})
                                 .dump());
    EXPECT_EQ(read_text(file), "quarterly figures");
    EXPECT_EQ(mode_of(file), 0640u);
    // The same mode and inode show a rename back, not a copy.
    EXPECT_EQ(inode_of(file), inode);
    EXPECT_EQ(fs::file_size(h.home / "docs/photos/a.jpg"), 700u);
    EXPECT_TRUE(fs::is_empty(h.trash() / "files"));
    EXPECT_TRUE(fs::is_empty(h.trash() / "info"));
    // Restoring the folder drops its line, leaving the file empty but present.
    EXPECT_EQ(read_text(h.trash() / "directorysizes"), "");
}

TEST(TrashRestore, TheMostRecentEntryOfAPathComesBackFirst) {
    FixtureHome h;
    const fs::path file = h.home / "a.txt";
    write_text(file, "first");
    to_trash({file.string()});
    write_text(file, "second");
    to_trash({file.string()});  // within the same second: the info files' times tell them apart
    // Another program's entry for the path, written last but deleted long ago.
    write_text(h.trash() / "files/zz.txt", "long ago");
    // This entry's info file is newest on disk but its DeletionDate is oldest. It comes back last,
    // so the date decides first and file times only break ties within one second.
    write_text(h.trash() / "info/zz.txt.trashinfo", trash_info_text(file.string(), "2001-01-01T00:00:00"));

    // Each restore takes the latest entry left, and the file is removed so the next is not refused
    // over it.
    for (const char* expected : {"second", "first", "long ago"}) {
        Json answer = restore({file.string()});
        ASSERT_EQ(answer["restored_count"], 1) << answer.dump();
        EXPECT_EQ(read_text(file), expected);
        fs::remove(file);
    }
    // With every entry used, the path fails on its own instead of refusing the request.
    EXPECT_EQ(restore({file.string()})["failed"],
              Json::array({file.string() + ": nothing in the Trash came from this path"}));
}

TEST(TrashRestore, RefusesToReplaceWhatTookItsPlace) {
    FixtureHome h;
    write_text(h.home / "taken.txt", "old");
    to_trash({(h.home / "taken.txt").string()});
    write_text(h.home / "taken.txt", "new file in its place");

    Json answer = restore({(h.home / "taken.txt").string()});

    EXPECT_EQ(answer["restored_count"], 0);
    EXPECT_EQ(answer["failed"],
              Json::array({(h.home / "taken.txt").string() +
                           ": something exists at this path now, so it is not restored over it"}));
    EXPECT_EQ(read_text(h.home / "taken.txt"), "new file in its place");
    // The refused item keeps its Trash entry and info file for a later try.
    EXPECT_EQ(read_text(h.trash() / "files/taken.txt"), "old");
    EXPECT_TRUE(fs::exists(h.trash() / "info/taken.txt.trashinfo"));

    struct Refused {
        std::string path;
        std::string error;
    };
    // Each of these refuses the whole request even beside a valid path. A relative path is
    // reported in the same words as a system path, and the home is given with a trailing slash.
    const Refused refused[] = {
        {"/usr", "Cannot restore to protected system path: /usr"},
        {"relative.txt", "Cannot restore to protected system path: relative.txt"},
        {h.home.path().string() + "/",
         "Cannot restore to user home directory: " + h.home.path().string() + "/"},
    };
    for (const auto& r : refused) {
        auto reply = restore_from_trash_command({(h.home / "taken.txt").string(), r.path});
        ASSERT_FALSE(reply.has_value()) << r.path;
        EXPECT_EQ(reply.error(), r.error);
    }
}

// As file managers do, the folders an item was in are made again when they
// are gone; never a home or a protected folder.
TEST(TrashRestore, MissingFoldersOnTheWayAreMadeAgain) {
    FixtureHome h;
    write_text(h.home / "gone/deeper/x.txt", "x");
    to_trash({(h.home / "gone/deeper/x.txt").string()});
    // Removing gone takes deeper with it, so two folder levels must be made again.
    fs::remove_all(h.home / "gone");

    Json answer = restore({(h.home / "gone/deeper/x.txt").string()});

    EXPECT_EQ(answer["restored_count"], 1) << answer.dump();
    EXPECT_EQ(read_text(h.home / "gone/deeper/x.txt"), "x");
    EXPECT_TRUE(fs::is_empty(h.trash() / "files"));
}

TEST(TrashRestore, AHomeThatIsGoneIsNotMadeAgain) {
    TempDir tmp;
    // people is missing too, so making the way back would have to start above the home.
    const fs::path home = tmp / "people/ann";  // gone, and so is the folder holding it
    ScopedEnv home_env("HOME", home.string());
    // XDG_DATA_HOME puts the home Trash in tmp/data/Trash, outside the missing home.
    ScopedEnv data_env("XDG_DATA_HOME", (tmp / "data").string());
    const fs::path original = home / "docs/x.txt";
    write_text(tmp / "data/Trash/files/x.txt", "x");
    write_text(tmp / "data/Trash/info/x.txt.trashinfo",
               trash_info_text(original.string(), "2024-01-01T00:00:00"));

    Json answer = restore({original.string()});

    // The reason names people, the topmost missing folder, and none of the path is created.
    EXPECT_EQ(
        answer["failed"],
        Json::array({original.string() + ": the folder it was in no longer exists, and " +
                     (tmp / "people").string() + " is a protected or home folder that is not made again"}));
    EXPECT_FALSE(fs::exists(tmp / "people"));
    EXPECT_EQ(read_text(tmp / "data/Trash/files/x.txt"), "x");
}

// A link put where the item's folder was would take it anywhere: the way
// back is opened without following links. Whose link it is only changes
// the reason given.
TEST(TrashRestore, NeverRestoresThroughALinkThatReplacedItsFolder) {
    struct Case {
        const char* name;
        unsigned link_owner;
        std::string reason;  // after "<path>: "
    };
    std::vector<Case> cases = {{"the user's own link", ::getuid(),
                                "a symbolic link now stands where the folder "
                                "{f1} was, and nothing is restored through a link"}};
    // Only root can give the link to another uid, so that case runs only there.
    if (test::running_as_root())
        cases.push_back({"another account's link", 4301,
                         "a symbolic link on its path belongs to another account, and such a link is never "
                         "followed"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHome h;
        const fs::path f1 = h.home / "f1";
        write_text(f1 / "setup.sh", "#!/bin/sh");
        to_trash({(f1 / "setup.sh").string()});
        // f1 is empty once its only file is in the Trash, so remove succeeds and the link can take
        // its name.
        fs::remove(f1);
        fs::create_directories(h.home / "elsewhere");
        fs::create_directory_symlink(h.home / "elsewhere", f1);
        // lchown changes the link itself, and its owner selects which reason is expected.
        ASSERT_EQ(::lchown(f1.c_str(), c.link_owner, c.link_owner), 0);

        Json answer = restore({(f1 / "setup.sh").string()});

        std::string reason = c.reason;
        // The reason names the folder as {f1}, replaced here by its path.
        if (auto at = reason.find("{f1}"); at != std::string::npos) reason.replace(at, 4, f1.string());
        EXPECT_EQ(answer["failed"], Json::array({(f1 / "setup.sh").string() + ": " + reason}));
        // Nothing reached the link's target, and the item is still in the Trash.
        EXPECT_TRUE(fs::is_empty(h.home / "elsewhere"));
        EXPECT_EQ(read_text(h.trash() / "files/setup.sh"), "#!/bin/sh");
    }
}

TEST_F(OtherVolume, RoundTripThroughTheVolumeTrash) {
    write_text(top / "data/big.bin", "volume bytes");
    const ino_t inode = inode_of(top / "data/big.bin");
    // With no .Trash on the volume, the item goes to .Trash-uid.
    ASSERT_EQ(to_trash({(top / "data/big.bin").string()})["trashed"].size(), 1u);
    ASSERT_TRUE(fs::exists(top / (".Trash-" + kUid) / "files/big.bin"));

    Json answer = restore({(top / "data/big.bin").string()});

    EXPECT_EQ(answer["restored_count"], 1) << answer.dump();
    // The same inode shows a rename back on the item's own file system.
    EXPECT_EQ(inode_of(top / "data/big.bin"), inode);
    EXPECT_TRUE(fs::is_empty(top / (".Trash-" + kUid) / "info"));
}

}  // namespace
}  // namespace pelmora::cleanup
