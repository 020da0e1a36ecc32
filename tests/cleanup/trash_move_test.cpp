// delete_files with toTrash: each item is renamed into the freedesktop Trash
// of its own file system, where the desktop's Trash finds it with its
// original path; nothing is ever copied across file systems.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>

#include "cleanup/trash_info_file.hpp"
#include "log_capture.hpp"
#include "logging/path_hash.hpp"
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

TEST(TrashMove, HomeItemsGoToTheHomeTrashWithTheirEncodedPathAndDate) {
    FixtureHome h;
    const fs::path file = h.home / "Documents/My 100% notes.txt";
    write_file(file, 300, 'n');
    write_file(h.home / "Old project/a/b.bin", 200);
    write_file(h.home / "Old project/c.bin", 50);
    const ino_t file_inode = inode_of(file);
    // The trailing slash is echoed unchanged in trashed, but the info file records the path
    // without it.
    const std::string folder_received = (h.home / "Old project").string() + "/";
    // Taken before the move, so the recorded date can be compared with a value no later than the
    // move.
    const auto before = std::chrono::system_clock::now();

    Json answer = to_trash({file.string(), folder_received});

    EXPECT_EQ(answer["deleted_count"], 2);
    // 550 is the file's 300 bytes plus the folder's 200 and 50.
    EXPECT_EQ(answer["deleted_size"], 550);
    EXPECT_EQ(answer["failed"], Json::array());
    EXPECT_EQ(answer["trashed"], Json::array({file.string(), folder_received}));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(h.home / "Old project"));
    // The Trash is made with mode 0700, so only its owner can list what was deleted.
    EXPECT_EQ(mode_of(h.trash()), 0700u);

    const fs::path moved = h.trash() / "files/My 100% notes.txt";
    // The same inode means a rename within one file system.
    EXPECT_EQ(inode_of(moved), file_inode);  // renamed, not copied
    EXPECT_EQ(fs::file_size(moved), 300u);
    EXPECT_EQ(fs::file_size(h.trash() / "files/Old project/a/b.bin"), 200u);

    std::string info = read_text(h.trash() / "info/My 100% notes.txt.trashinfo");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(info, m, std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=(.*)\n")))
        << info;
    EXPECT_EQ(m[1].str(), percent_encode_path(file.string()));
    EXPECT_NE(m[1].str().find("My%20100%25%20notes.txt"), std::string::npos);
    // This can fail only when the move crossed into the next second; the message shows the later
    // date to tell that apart.
    EXPECT_EQ(m[2].str(), deletion_date(before))
        << "allowing for a second boundary: " << deletion_date(std::chrono::system_clock::now());
    auto folder_info = parse_trash_info(read_text(h.trash() / "info/Old project.trashinfo"));
    ASSERT_TRUE(folder_info.has_value());
    EXPECT_EQ(folder_info->path, (h.home / "Old project").string());  // no trailing slash
}

TEST(TrashMove, ClashingNamesGetNumberedAndNeverTouchAnotherEntry) {
    FixtureHome h;
    const std::string foreign_info =
        "[Trash Info]\nPath=/elsewhere/a.txt\nDeletionDate=2020-01-01T00:00:00\n";
    // A foreign entry owns a.txt in both folders, and files/a.2.txt exists without an info file.
    write_text(h.trash() / "info/a.txt.trashinfo", foreign_info);
    write_text(h.trash() / "files/a.txt", "foreign");
    write_text(h.trash() / "files/a.2.txt", "item whose info file is missing");
    write_text(h.home / "one/a.txt", "one");
    write_text(h.home / "two/a.txt", "two");

    // Attempt 1 is taken. Attempt 2's info file can be created, but files/a.2.txt is occupied, so
    // that info file is removed and attempt 3 is used; the second item then moves on to 4.
    Json answer = to_trash({(h.home / "one/a.txt").string(), (h.home / "two/a.txt").string()});

    EXPECT_EQ(answer["deleted_count"], 2);
    EXPECT_EQ(read_text(h.trash() / "info/a.txt.trashinfo"), foreign_info);
    EXPECT_EQ(read_text(h.trash() / "files/a.txt"), "foreign");
    EXPECT_EQ(read_text(h.trash() / "files/a.2.txt"), "item whose info file is missing");
    EXPECT_FALSE(fs::exists(h.trash() / "info/a.2.txt.trashinfo"));  // written, then taken back
    EXPECT_EQ(read_text(h.trash() / "files/a.3.txt"), "one");
    EXPECT_EQ(read_text(h.trash() / "files/a.4.txt"), "two");
    EXPECT_EQ(parse_trash_info(read_text(h.trash() / "info/a.4.txt.trashinfo"))->path,
              (h.home / "two/a.txt").string());
}

TEST(TrashMove, AFailedRenameLeavesNoInfoFileBehind) {
    FixtureHome h;
    write_text(h.home / ".local/keep.txt", "x");
    // The folder holding the Trash cannot be renamed into it.
    Json answer = to_trash({(h.home / ".local").string()});
    EXPECT_EQ(answer["deleted_count"], 0);
    ASSERT_EQ(answer["failed"].size(), 1u);
    // Each failure reads "path: reason", with the path as given.
    EXPECT_TRUE(answer["failed"][0].get<std::string>().starts_with((h.home / ".local").string() + ": "));
    EXPECT_EQ(answer["trashed"], Json::array());
    // The info file claimed before the rename is removed once the rename fails.
    EXPECT_TRUE(fs::is_empty(h.trash() / "info"));
    EXPECT_TRUE(fs::exists(h.home / ".local/keep.txt"));
}

TEST(TrashMove, RefusalsAndNonFilesAreAnsweredAsForPermanentRemoval) {
    FixtureHome h;
    test::FakeTools tools;
    // This fake docker would succeed, so an empty call log shows Docker items are turned down
    // before any tool runs.
    tools.add("docker", "exit 0");
    ScopedEnv path("PATH", tools.path_env());
    write_text(h.home / "a.txt", "a");
    write_text(h.trash() / "files/old.txt", "old");

    // A protected path refuses the whole request, so the harmless a.txt in the same list stays
    // too.
    auto refused = delete_files_command({(h.home / "a.txt").string(), "/usr"}, Mode::ToTrash);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Cannot delete protected system path: /usr");
    EXPECT_TRUE(fs::exists(h.home / "a.txt"));

    Json answer = to_trash(
        {"docker:containers", (h.trash() / "files/old.txt").string(), h.home.path().string() + "/missing"});
    EXPECT_EQ(answer["deleted_count"], 0);
    EXPECT_EQ(answer["failed"],
              Json::array({"docker:containers: Docker items cannot be moved to the Trash",
                           (h.trash() / "files/old.txt").string() + ": it is in the Trash already"}));
    EXPECT_TRUE(tools.calls("docker").empty());
    EXPECT_TRUE(fs::exists(h.trash() / "files/old.txt"));
}

// Without Mode::ToTrash the default is permanent removal: trashed stays empty and no Trash folder
// is made.
TEST(TrashMove, WithoutToTrashNothingGoesToTheTrash) {
    FixtureHome h;
    write_text(h.home / "a.txt", "a");
    auto reply = delete_files_command({(h.home / "a.txt").string()});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)["trashed"], Json::array());
    EXPECT_EQ((*reply)["deleted_count"], 1);
    EXPECT_FALSE(fs::exists(h.home / "a.txt"));
    EXPECT_FALSE(fs::exists(h.trash()));
}

TEST(TrashMove, LogRecordsNameTheItemByItsHashAboveDebug) {
    FixtureHome h;
    write_text(h.home / "secret-name.txt", "s");
    test::LogCapture capture;
    to_trash({(h.home / "secret-name.txt").string()});
    bool moved_record = false;
    for (const auto& line : capture.lines()) {
        // DEBUG records are skipped; every other record must not hold the name, and the move
        // record must carry the hash of the full path.
        if (line.find("DEBUG") != std::string::npos) continue;
        EXPECT_EQ(line.find("secret-name"), std::string::npos) << line;
        if (line.find("Moved item to Trash") != std::string::npos)
            moved_record =
                line.find(logging::hash_path((h.home / "secret-name.txt").string())) != std::string::npos;
    }
    EXPECT_TRUE(moved_record);
}

// Items on another file system than the home go to a Trash at the top of
// their own volume.
TEST_F(OtherVolume, TheVolumeTrashFollowsTheSharedTrashRules) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        std::string trash;  // below the top
    };
    // With no .Trash at the top, .Trash-uid is used, and a sticky .Trash gets a uid subfolder. A
    // .Trash without the sticky bit, or one that is a link even to a sticky folder, is passed over
    // for .Trash-uid.
    const Case cases[] = {
        {"no .Trash", [](const fs::path&) {}, ".Trash-" + kUid},
        {"sticky .Trash",
         [](const fs::path& top) {
             fs::create_directory(top / ".Trash");
             fs::permissions(top / ".Trash", fs::perms(01777));
         },
         ".Trash/" + kUid},
        {".Trash without the sticky bit",
         [](const fs::path& top) {
             fs::create_directory(top / ".Trash");
             fs::permissions(top / ".Trash", fs::perms(0777));
         },
         ".Trash-" + kUid},
        {".Trash a link to a sticky folder",
         [](const fs::path& top) {
             fs::create_directory(top / "shared");
             fs::permissions(top / "shared", fs::perms(01777));
             fs::create_directory_symlink("shared", top / ".Trash");
         },
         ".Trash-" + kUid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The volume is cleared between cases, so a Trash made by one case cannot decide the next.
        for (const auto& entry : fs::directory_iterator(top)) fs::remove_all(entry.path());
        c.prepare(top);
        write_text(top / "sub/b c.txt", "volume data");
        const ino_t inode = inode_of(top / "sub/b c.txt");

        Json answer = to_trash({(top / "sub/b c.txt").string()});

        EXPECT_EQ(answer["trashed"].size(), 1u) << answer.dump();
        const fs::path trash = top / c.trash;
        EXPECT_EQ(inode_of(trash / "files/b c.txt"), inode);
        EXPECT_EQ(mode_of(trash), 0700u);
        EXPECT_TRUE(
            read_text(trash / "info/b c.txt.trashinfo").starts_with("[Trash Info]\nPath=sub/b%20c.txt\n"));
        // The home Trash on the other file system is not used.
        EXPECT_FALSE(fs::exists(h.trash() / "files/b c.txt"));
        if (fs::exists(top / "shared")) {
            // The sticky folder behind the link stays empty, so the link was not followed.
            EXPECT_TRUE(fs::is_empty(top / "shared"));
        }
    }
}

TEST_F(OtherVolume, AnOwnTrashThatIsALinkOrSomeoneElsesIsNeverUsed) {
    // Each plant spoils the per-user Trash at the top, one as a link and one as a folder owned by
    // another uid.
    const fs::path own = top / (".Trash-" + kUid);
    const std::function<void()> plant[] = {
        [&] {
            fs::create_directory(top / "elsewhere");
            fs::create_directory_symlink("elsewhere", own);
        },
        [&] {
            fs::create_directory(own);
            ASSERT_EQ(::chown(own.c_str(), ::getuid() + 4242, ::getgid()), 0);
        },
    };
    for (const auto& prepare : plant) {
        for (const auto& entry : fs::directory_iterator(top)) fs::remove_all(entry.path());
        prepare();
        write_text(top / "keep.txt", "stays");

        // With that Trash unusable and no .Trash, the item fails rather than falling back to the
        // home Trash.
        Json answer = to_trash({(top / "keep.txt").string()});

        ASSERT_EQ(answer["failed"].size(), 1u) << answer.dump();
        EXPECT_TRUE(answer["failed"][0].get<std::string>().starts_with(
            (top / "keep.txt").string() + ": no Trash folder can be used on its file system ("));
        EXPECT_EQ(read_text(top / "keep.txt"), "stays");
        // Nothing was written through the link or into the other owner's folder.
        if (fs::is_symlink(own)) {
            EXPECT_TRUE(fs::is_empty(top / "elsewhere"));
        } else {
            EXPECT_TRUE(fs::is_empty(own));
        }
    }
}

// Moved along into the Trash, a mount would stay attached there, and
// emptying the Trash would erase what it shows: refused as removal refuses it.
TEST_F(OtherVolume, AFolderHoldingAMountIsNotMovedToTheTrash) {
    write_text(top / "item/own.txt", "own");
    // A second tmpfs sits under item/a, so both requested folders hold a mount.
    ASSERT_TRUE(mounts.mount(top / "item/a/mnt", "tmpfs")) << mounts.error();
    write_text(top / "item/a/mnt/on-the-mount.txt", "mounted");

    Json answer = to_trash({(top / "item").string(), (top / "item/a").string() + "/"});

    EXPECT_EQ(answer["deleted_count"], 0);
    // Both fail with EBUSY, the same text permanent removal gives, and item/a keeps its trailing
    // slash in the message.
    EXPECT_EQ(answer["failed"],
              Json::array({(top / "item").string() + ": Device or resource busy (os error 16)",
                           (top / "item/a").string() + "/: Device or resource busy (os error 16)"}));
    EXPECT_EQ(read_text(top / "item/own.txt"), "own");
    EXPECT_EQ(read_text(top / "item/a/mnt/on-the-mount.txt"), "mounted");
    EXPECT_FALSE(fs::exists(top / (".Trash-" + kUid) / "files/item"));
}

TEST_F(OtherVolume, AnItemNoRenameCanTakeIntoATrashIsNotCopied) {
    // The volume's Trash folder is itself another file system.
    ASSERT_TRUE(mounts.mount(top / (".Trash-" + kUid), "tmpfs")) << mounts.error();
    // The own Trash then has the 0700 mode it needs to be used.
    fs::permissions(top / (".Trash-" + kUid), fs::perms(0700));  // a fresh tmpfs is open to everyone
    write_text(top / "keep.txt", "stays");

    // The rename from the volume into the mounted Trash crosses file systems and fails with EXDEV.
    Json answer = to_trash({(top / "keep.txt").string()});

    EXPECT_EQ(answer["deleted_count"], 0);
    EXPECT_EQ(answer["trashed"], Json::array());
    ASSERT_EQ(answer["failed"].size(), 1u);
    EXPECT_EQ(answer["failed"][0],
              (top / "keep.txt").string() +
                  ": it cannot be renamed into a Trash on its own file system, and it is not copied "
                  "(Invalid cross-device link (os error 18))");
    EXPECT_EQ(read_text(top / "keep.txt"), "stays");
    // No info file remains and nothing was copied.
    EXPECT_TRUE(fs::is_empty(top / (".Trash-" + kUid) / "files"));
    EXPECT_TRUE(fs::is_empty(top / (".Trash-" + kUid) / "info"));
}

}  // namespace
}  // namespace pelmora::cleanup
