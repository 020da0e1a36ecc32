// Descriptor-relative removal: links are never followed, not on the way to
// the item, not at it, not below it, and not when swapped in after the walk
// has started.
#include "platform/safe_remove.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "support/fixtures.hpp"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Failures come back as errno values: ELOOP when any component, the last one included, is a link,
// ENOENT when one is missing, and EINVAL for a relative path.
TEST(OpenDirNoLinks, RefusesALinkAnywhereOnThePath) {
    TempDir tmp;
    fs::create_directories(tmp / "real" / "sub");
    fs::create_directory_symlink(tmp / "real", tmp / "alias");
    EXPECT_TRUE(open_dir_no_links(tmp / "real" / "sub").has_value());
    auto via_link = open_dir_no_links(tmp / "alias" / "sub");
    ASSERT_FALSE(via_link.has_value());
    EXPECT_EQ(via_link.error(), ELOOP);
    EXPECT_EQ(open_dir_no_links(tmp / "alias").error(), ELOOP);
    EXPECT_EQ(open_dir_no_links(tmp / "missing").error(), ENOENT);
    EXPECT_EQ(open_dir_no_links("relative").error(), EINVAL);
}

// The same answers as realpath, reached one component at a time.
TEST(ResolveFolder, AgreesWithRealpathAndFailsAsTheSystemWould) {
    TempDir tmp;
    fs::create_directories(tmp / "a" / "b" / "c");
    test::write_file(tmp / "a" / "file", 1);
    fs::create_directory_symlink("b/c", tmp / "a" / "rel");
    fs::create_directory_symlink(tmp / "a" / "b", tmp / "abs");
    // The target is resolved from the link's own folder: from a/b, "../.." is tmp, then abs leads
    // to a/b, c to a/b/c, and two ".." steps end at tmp/a. So "up/b/up" is tmp/a again.
    fs::create_directory_symlink("../../abs/c/../..", tmp / "a" / "b" / "up");
    fs::create_directory_symlink("loop2", tmp / "loop1");
    fs::create_directory_symlink("loop1", tmp / "loop2");
    const std::string t = tmp.path().string();
    for (const auto& path : {t + "/a/rel", t + "/a/rel/..", t + "/abs/c/", t + "//abs/./c/../c",
                             t + "/a/b/up", t + "/a/b/up/b/up", std::string("/"), std::string("/..")}) {
        char buf[PATH_MAX];
        ASSERT_TRUE(::realpath(path.c_str(), buf)) << path;
        EXPECT_EQ(resolve_folder(path), std::string(buf)) << path;
    }
    struct Case {
        std::string path;
        int error;
    } failures[] = {
        {t + "/missing/x", ENOENT}, {t + "/a/file", ENOTDIR}, {t + "/a/file/..", ENOTDIR},
        {t + "/loop1", ELOOP},      {"relative", EINVAL},
    };
    for (const auto& c : failures) EXPECT_EQ(resolve_folder(c.path).error(), c.error) << c.path;
}

// Only links of the running account and root are followed when asked so;
// another account's link may lead anywhere by the time it is used.
TEST(ResolveFolder, FollowsOnlyTrustedLinksWhenAsked) {
    if (!test::running_as_root()) GTEST_SKIP() << "links of other accounts need root to make";
    TempDir tmp;
    fs::create_directories(tmp / "real");
    const std::pair<const char*, unsigned> links[] = {{"roots", 0}, {"others", 4242}};
    for (const auto& [name, owner] : links) {
        fs::create_directory_symlink(tmp / "real", tmp / name);
        // Each link is given an owner of its own: root for one, a numeric account no one runs as
        // for the other.
        ASSERT_EQ(::lchown((tmp / name).c_str(), owner, owner), 0);
    }
    const std::string real = (tmp / "real").string();
    EXPECT_EQ(resolve_folder((tmp / "roots").string(), LinkTrust::OwnOrRoot), real);
    EXPECT_EQ(resolve_folder((tmp / "others").string(), LinkTrust::Any), real);
    EXPECT_EQ(resolve_folder((tmp / "others").string(), LinkTrust::OwnOrRoot).error(), kLinkNotFollowed);
    // Even "others/.." is refused, because finding where ".." leads needs the link to be followed
    // first.
    EXPECT_EQ(resolve_folder((tmp / "others/..").string(), LinkTrust::OwnOrRoot).error(), kLinkNotFollowed);
}

TEST(OpenOrMakeDirNoLinks, MakesWhatIsMissingButNeverThroughALink) {
    TempDir tmp;
    fs::create_directories(tmp / "elsewhere");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "link");
    test::write_file(tmp / "file", 1);
    std::vector<std::string> asked;
    // The callback is asked about each folder that would be made; answering false keeps it from
    // being made, and the walk stops there.
    auto allow_but_refused = [&](const std::string& folder) {
        asked.push_back(folder);
        return !folder.ends_with("refused");
    };
    const std::string t = tmp.path().string();

    auto made = open_or_make_dir_no_links(tmp / "a/b/c", allow_but_refused);
    ASSERT_TRUE(made.has_value()) << made.error().error;
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
    // Folders are asked about from the top down; on the second call all three exist, so the
    // callback is not asked again.
    EXPECT_EQ(asked, (std::vector<std::string>{t + "/a", t + "/a/b", t + "/a/b/c"}));
    EXPECT_TRUE(open_or_make_dir_no_links(tmp / "a/b/c", allow_but_refused).has_value());
    EXPECT_EQ(asked.size(), 3u);  // nothing missing the second time

    struct Case {
        fs::path path;
        int error;
        std::string folder;
    } failures[] = {
        {tmp / "link/new", ELOOP, t + "/link"},
        {tmp / "a/refused/x", ENOENT, t + "/a/refused"},
        {tmp / "file/x", ENOTDIR, t + "/file"},
    };
    // A failure reports both the errno and the folder where the walk stopped: the link gives
    // ELOOP, the refused folder ENOENT, and the file ENOTDIR.
    for (const auto& c : failures) {
        auto failed = open_or_make_dir_no_links(c.path, allow_but_refused);
        ASSERT_FALSE(failed.has_value()) << c.path;
        EXPECT_EQ(failed.error().error, c.error) << c.path;
        EXPECT_EQ(failed.error().folder, c.folder) << c.path;
    }
    // Nothing was made through the link, and the refused folder was never made.
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
    EXPECT_FALSE(fs::exists(tmp / "a/refused"));
}

TEST(HoldsMountPoint, AMountAtOrAnywhereBelowTheFolder) {
    // A folder holds a mount when a mount point equals it or lies below it by whole components;
    // the "/" mount sits above every folder tested and counts for none.
    std::vector<MountEntry> table(3);
    table[0].mount_point = "/";
    table[1].mount_point = "/data/item/a/mnt";
    table[2].mount_point = "/data/other";
    for (const char* holds : {"/data", "/data/item", "/data/item/a", "/data/item/a/mnt", "/data/other"})
        EXPECT_TRUE(holds_mount_point(table, holds)) << holds;
    for (const char* clear : {"/data/item/a/mn", "/data/item/a/mnt2", "/data/oth", "/data/item/b", "/srv"})
        EXPECT_FALSE(holds_mount_point(table, clear)) << clear;
}

TEST(RemoveEntryAt, FolderSwappedForALinkAfterMeasuringIsRemovedAsTheLink) {
    TempDir tmp;
    test::write_file(tmp / "victim" / "junk.bin", 10);
    test::write_file(tmp / "outside" / "precious.bin", 10);
    auto parent = open_dir_no_links(tmp.path());
    ASSERT_TRUE(parent.has_value());
    // The swap happens between the caller's checks and the removal.
    fs::rename(tmp / "victim", tmp / "victim.before");
    fs::create_directory_symlink(tmp / "outside", tmp / "victim");

    // Only the link that took the folder's place is removed; both the target and the moved-away
    // folder keep their files.
    EXPECT_EQ(remove_entry_at(parent->get(), "victim"), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "victim")));
    EXPECT_TRUE(fs::exists(tmp / "outside" / "precious.bin"));
    EXPECT_TRUE(fs::exists(tmp / "victim.before" / "junk.bin"));
}

TEST(OpenDirNoLinks, ParentSwappedForALinkAfterTheCheckIsRefused) {
    TempDir tmp;
    test::write_file(tmp / "a" / "b" / "item", 10);
    test::write_file(tmp / "elsewhere" / "b" / "item", 10);
    auto checked_parent = tmp / "a" / "b";
    fs::rename(tmp / "a", tmp / "a.before");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "a");
    // The checked path is opened again from the root, so the link swapped in after the check gives
    // ELOOP instead of opening the other folder.
    EXPECT_EQ(open_dir_no_links(checked_parent).error(), ELOOP);
    EXPECT_TRUE(fs::exists(tmp / "elsewhere" / "b" / "item"));
}

TEST(RemoveEntryAt, DeepTreeGoesWhole) {
    TempDir tmp;
    fs::path deep = tmp / "top";
    // Two hundred nested folders, so removal must handle a deep tree as well as a wide one.
    for (int i = 0; i < 200; ++i) deep /= "d";
    test::write_file(deep / "leaf", 1);
    test::write_file(tmp / "top" / "wide" / "f1", 1);
    test::write_file(tmp / "top" / "wide" / "f2", 1);
    auto parent = open_dir_no_links(tmp.path());
    ASSERT_TRUE(parent.has_value());
    EXPECT_EQ(remove_entry_at(parent->get(), "top"), 0);
    EXPECT_FALSE(fs::exists(tmp / "top"));
}

TEST(RemoveEntryAt, DoesNotEmptyAnotherFileSystemMountedBelow) {
    if (!test::running_as_root()) GTEST_SKIP() << "mounting a file system needs root";
    TempDir tmp;
    test::write_file(tmp / "item" / "own.bin", 10);
    fs::create_directories(tmp / "item" / "mnt");
    if (::mount("pelmora-test", (tmp / "item" / "mnt").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    test::write_file(tmp / "item" / "mnt" / "other-fs.bin", 10);
    auto parent = open_dir_no_links(tmp.path());
    int err = remove_entry_at(parent->get(), "item");
    // Read while the tmpfs is still mounted: once it is unmounted, the path shows the empty folder
    // below.
    bool kept = fs::exists(tmp / "item" / "mnt" / "other-fs.bin");
    ::umount((tmp / "item" / "mnt").c_str());
    // The mount makes the removal answer EBUSY, yet the item's own file outside the mount is still
    // removed.
    EXPECT_EQ(err, EBUSY);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(fs::exists(tmp / "item" / "own.bin"));
}

// A bind mount shares the device number of the folder around it; emptying it
// would remove the bound folder's files, which lie outside the item.
TEST(RemoveEntryAt, DoesNotEmptyABindMountBelow) {
    if (!test::running_as_root()) GTEST_SKIP() << "bind mounts need root";
    TempDir tmp;
    test::write_file(tmp / "elsewhere" / "sub" / "keep.bin", 10);
    test::write_file(tmp / "item" / "own.bin", 10);
    fs::create_directories(tmp / "item" / "mnt");
    if (::mount((tmp / "elsewhere").c_str(), (tmp / "item" / "mnt").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    auto parent = open_dir_no_links(tmp.path());
    int err = remove_entry_at(parent->get(), "item");
    ::umount((tmp / "item" / "mnt").c_str());
    // The bound folder's files survive even though the bind mount shares the device number of the
    // folder around it.
    EXPECT_EQ(err, EBUSY);
    EXPECT_TRUE(fs::exists(tmp / "elsewhere" / "sub" / "keep.bin"));
    EXPECT_FALSE(fs::exists(tmp / "item" / "own.bin"));
}

// Mounted at the item itself, the bound folder is no more the item's than
// one mounted below it.
TEST(RemoveEntryAt, DoesNotEmptyABindMountAtTheItem) {
    if (!test::running_as_root()) GTEST_SKIP() << "bind mounts need root";
    TempDir tmp;
    test::write_file(tmp / "elsewhere" / "sub" / "keep.bin", 10);
    fs::create_directories(tmp / "item");
    if (::mount((tmp / "elsewhere").c_str(), (tmp / "item").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    auto parent = open_dir_no_links(tmp.path());
    // is_mount_point_at must see the bind mount at the item itself, and no longer sees it once it
    // is unmounted.
    bool seen_as_mount = is_mount_point_at(parent->get(), "item");
    int err = remove_entry_at(parent->get(), "item");
    ::umount((tmp / "item").c_str());
    EXPECT_TRUE(seen_as_mount);
    EXPECT_FALSE(is_mount_point_at(parent->get(), "item"));
    EXPECT_EQ(err, EBUSY);
    EXPECT_TRUE(fs::exists(tmp / "elsewhere" / "sub" / "keep.bin"));
}

}  // namespace
}  // namespace pelmora::platform
