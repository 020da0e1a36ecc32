// Two accounts share a sticky, world-writable folder. One of them replaces a
// folder that a deletion is about to reach with a link to the other's files:
// whoever deletes, and whatever the system's protected-symlinks setting, such
// a link is never followed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cleanup/deletion.hpp"
#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"
#include "support/run_as_user.hpp"

namespace pelmora::cleanup {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

constexpr unsigned kAnn = 4301;  // owns the folder the link points to
constexpr unsigned kBen = 4302;  // shares the sticky folder with her
constexpr unsigned kRootId = 0;

void own(const fs::path& path, unsigned uid) {
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path << ": " << std::strerror(errno);
}

// tmp/shared (sticky, world-writable) holding m/cache/data.bin, ben's; ann's
// folder holding cache/data.bin; homes for the deleting accounts.
struct SharedFolder {
    TempDir tmp;
    fs::path shared = tmp / "shared";
    fs::path ann = tmp / "ann";
    fs::path listed = shared / "m" / "cache" / "data.bin";

    SharedFolder() {
        test::open_to_everyone(tmp.path());
        fs::create_directories(shared);
        fs::permissions(shared, fs::perms(01777));
        test::write_text(listed, "ben's cache");
        for (const auto& p : {shared / "m", shared / "m" / "cache", listed}) own(p, kBen);
        test::write_text(ann / "cache" / "data.bin", "ann's data");
        for (const auto& p : {ann, ann / "cache", ann / "cache" / "data.bin"}) own(p, kAnn);
        for (unsigned uid : {kAnn, kRootId}) {
            fs::create_directories(home_of(uid));
            own(home_of(uid), uid);
        }
    }

    fs::path home_of(unsigned uid) const { return tmp / ("home-" + std::to_string(uid)); }

    // `owner` moves m away and puts a link to ann's folder in its place.
    void swap_in_link(unsigned owner) {
        auto done = test::run_as_user(kBen, [&] {
            fs::rename(shared / "m", shared / "m.away");
            return std::string();
        });
        ASSERT_TRUE(done.has_value());
        fs::create_directory_symlink(ann, shared / "m");
        own(shared / "m", owner);
    }

    std::string delete_as(unsigned uid, Mode mode) const {
        const fs::path home = home_of(uid);
        auto out = test::run_as_user(uid, [&] {
            ScopedEnv home_env("HOME", home.string());
            ScopedEnv data_env("XDG_DATA_HOME", std::nullopt);
            auto reply = delete_files_command({listed.string()}, mode);
            return reply ? reply->dump() : "error: " + reply.error();
        });
        return out.value_or("the deleting account could not be run");
    }
};

TEST(ForeignLinks, ALinkOfAnotherAccountOnThePathIsNeverFollowed) {
    if (!test::running_as_root()) GTEST_SKIP() << "two accounts need root to set up";
    struct Case {
        const char* name;
        unsigned link_owner;
        unsigned deleter;
        bool followed;
    } cases[] = {
        {"ben's link, ann deletes", kBen, kAnn, false},
        {"ben's link, root deletes", kBen, kRootId, false},
        {"root's link, ann deletes", kRootId, kAnn, true},
        {"ann's own link", kAnn, kAnn, true},
    };
    for (const auto& c : cases) {
        for (Mode mode : {Mode::Permanent, Mode::ToTrash}) {
            SCOPED_TRACE(std::string(c.name) + (mode == Mode::ToTrash ? ", to the Trash" : ", permanently"));
            SharedFolder f;
            f.swap_in_link(c.link_owner);

            const std::string out = f.delete_as(c.deleter, mode);

            Json answer = Json::parse(out, nullptr, false);
            ASSERT_TRUE(answer.is_object()) << out;
            if (c.followed) {
                EXPECT_EQ(answer["deleted_count"], 1) << answer.dump();
                EXPECT_FALSE(fs::exists(f.ann / "cache" / "data.bin"));
                continue;
            }
            EXPECT_EQ(answer["deleted_count"], 0);
            EXPECT_EQ(answer["failed"],
                      Json::array({f.listed.string() +
                                   ": a symbolic link on its path belongs to another account, and such a "
                                   "link is never followed"}));
            EXPECT_EQ(test::read_text(f.ann / "cache" / "data.bin"), "ann's data");
            EXPECT_EQ(test::read_text(f.shared / "m.away" / "cache" / "data.bin"), "ben's cache");
        }
    }
}

}  // namespace
}  // namespace pelmora::cleanup
