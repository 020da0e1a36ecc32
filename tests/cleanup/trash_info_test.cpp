// Emptying items out of a freedesktop Trash also removes their info files,
// as the desktop's own "Empty Trash" does.
#include <gtest/gtest.h>
#include <unistd.h>

#include "cleanup/deletion.hpp"
#include "support/fixtures.hpp"

namespace pelmora::cleanup {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;

const std::string kUid = std::to_string(::getuid());

struct TrashCase {
    std::string folder;  // below the fixture home
    bool is_trash;       // its info files follow the items
};

TEST(TrashInfo, RemovingTrashItemsRemovesTheirInfoAndOrphansButNoOtherInfo) {
    const TrashCase cases[] = {
        {".local/share/Trash", true},            // the home Trash (XDG_DATA_HOME unset)
        {"volume/.Trash-" + kUid, true},         // a volume's own-user Trash
        {"volume/.Trash/" + kUid, true},         // a volume's shared Trash
        {"Documents/Trash", false},              // a folder that only looks like one
        {"volume/.Trash-" + kUid + "0", false},  // another user's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        TempDir home;
        ScopedEnv home_env("HOME", home.path().string());
        ScopedEnv data_env("XDG_DATA_HOME", std::nullopt);
        auto trash = home / c.folder;
        write_file(trash / "files/a.txt", 100);
        write_file(trash / "files/dir/x", 200);
        write_file(trash / "files/kept.txt", 1);
        for (auto name : {"a.txt", "dir", "kept.txt", "orphan"})
            test::write_text(trash / "info" / (std::string(name) + ".trashinfo"), "[Trash Info]\n");
        const std::string kept_size = "4096 1700000000 kept%20dir\n";
        test::write_text(trash / "directorysizes", "8192 1700000000 dir\n" + kept_size);

        auto reply = delete_files_command({(trash / "files/a.txt").string(), (trash / "files/dir").string()});
        ASSERT_TRUE(reply.has_value()) << reply.error();
        EXPECT_EQ((*reply)["deleted_count"], 2);  // info files are bookkeeping, not items
        EXPECT_EQ((*reply)["deleted_size"], 300);
        EXPECT_FALSE(fs::exists(trash / "files/a.txt"));
        EXPECT_FALSE(fs::exists(trash / "files/dir"));
        EXPECT_TRUE(fs::exists(trash / "info/kept.txt.trashinfo"));
        for (auto name : {"a.txt", "dir", "orphan"})
            EXPECT_EQ(fs::exists(trash / "info" / (std::string(name) + ".trashinfo")), !c.is_trash) << name;
        // The cached size of a removed folder goes with it.
        EXPECT_EQ(test::read_text(trash / "directorysizes"),
                  c.is_trash ? kept_size : "8192 1700000000 dir\n" + kept_size);
    }
}

}  // namespace
}  // namespace pelmora::cleanup
