// A Trash folder is used, to move items in or to bring them back, only when
// it is the user's own and no other account can write into it: whoever can
// plant an entry there decides what a restore writes where.
#include <gtest/gtest.h>

#include <functional>

#include "cleanup/trash_info_file.hpp"
#include "cleanup/trash_restore.hpp"
#include "trash_fixtures.hpp"

namespace pelmora::cleanup {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;
using namespace trash_test;

struct Plant {
    const char* name;
    bool needs_root;
    std::function<void(const fs::path&)> apply;  // to the Trash folder
};

const Plant kPlants[] = {
    {"writable by others", false, [](const fs::path& trash) { fs::permissions(trash, fs::perms(0777)); }},
    {"another account's", true,
     [](const fs::path& trash) { ASSERT_EQ(::chown(trash.c_str(), ::getuid() + 4242, ::getgid()), 0); }},
};

// An entry someone else put in `trash` for `original` (as its info file records it).
void plant_entry(const fs::path& trash, const std::string& recorded) {
    write_text(trash / "files/planted.sh", "planted");
    write_text(trash / "info/planted.sh.trashinfo", trash_info_text(recorded, "2030-01-01T00:00:00"));
}

void expect_not_restored(const fs::path& original) {
    auto reply = restore_from_trash_command({original.string()});
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ((*reply)["failed"],
              Json::array({original.string() + ": nothing in the Trash came from this path"}));
    EXPECT_FALSE(fs::exists(original));
}

TEST(TrashTrust, AHomeTrashThatIsNotTheUsersOwnIsNeverUsed) {
    for (const auto& plant : kPlants) {
        if (plant.needs_root && !test::running_as_root()) continue;
        SCOPED_TRACE(plant.name);
        FixtureHome h;
        plant_entry(h.trash(), (h.home / "planted.sh").string());
        plant.apply(h.trash());
        write_text(h.home / "a.txt", "a");

        Json answer = to_trash({(h.home / "a.txt").string()});

        ASSERT_EQ(answer["failed"].size(), 1u) << answer.dump();
        EXPECT_TRUE(answer["failed"][0].get<std::string>().starts_with(
            (h.home / "a.txt").string() + ": no Trash folder can be used on its file system ("));
        EXPECT_EQ(read_text(h.home / "a.txt"), "a");
        EXPECT_FALSE(fs::exists(h.trash() / "files/a.txt"));
        expect_not_restored(h.home / "planted.sh");
    }
}

TEST_F(OtherVolume, AVolumeTrashThatIsNotTheUsersOwnIsNeverUsed) {
    struct Place {
        const char* name;
        fs::path trash;
    };
    const Place places[] = {
        {".Trash-<uid>", top / (".Trash-" + kUid)},
        {".Trash/<uid>", top / ".Trash" / kUid},
    };
    for (const auto& place : places) {
        for (const auto& plant : kPlants) {
            SCOPED_TRACE(std::string(place.name) + " " + plant.name);
            for (const auto& entry : fs::directory_iterator(top)) fs::remove_all(entry.path());
            fs::create_directories(place.trash);
            if (fs::exists(top / ".Trash")) fs::permissions(top / ".Trash", fs::perms(01777));
            plant_entry(place.trash, "planted.sh");
            plant.apply(place.trash);
            write_text(top / "keep.txt", "kept");

            Json answer = to_trash({(top / "keep.txt").string()});

            // Moved to a Trash of the user's own making, if anywhere.
            EXPECT_FALSE(fs::exists(place.trash / "files/keep.txt")) << answer.dump();
            EXPECT_EQ(fs::exists(top / "keep.txt"), answer["trashed"].empty());
            expect_not_restored(top / "planted.sh");
            EXPECT_EQ(read_text(place.trash / "files/planted.sh"), "planted");
        }
    }
}

}  // namespace
}  // namespace pelmora::cleanup
