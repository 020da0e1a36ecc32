// Descriptor-relative removal: links are never followed, not on the way to
// the item, not at it, not below it, and not when swapped in after the walk
// has started.
#include "platform/safe_remove.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "support/fixtures.hpp"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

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

TEST(RemoveEntryAt, FolderSwappedForALinkAfterMeasuringIsRemovedAsTheLink) {
    TempDir tmp;
    test::write_file(tmp / "victim" / "junk.bin", 10);
    test::write_file(tmp / "outside" / "precious.bin", 10);
    auto parent = open_dir_no_links(tmp.path());
    ASSERT_TRUE(parent.has_value());
    // The swap happens between the caller's checks and the removal.
    fs::rename(tmp / "victim", tmp / "victim.before");
    fs::create_directory_symlink(tmp / "outside", tmp / "victim");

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
    EXPECT_EQ(open_dir_no_links(checked_parent).error(), ELOOP);
    EXPECT_TRUE(fs::exists(tmp / "elsewhere" / "b" / "item"));
}

TEST(RemoveEntryAt, DeepTreeGoesWhole) {
    TempDir tmp;
    fs::path deep = tmp / "top";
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
    bool kept = fs::exists(tmp / "item" / "mnt" / "other-fs.bin");
    ::umount((tmp / "item" / "mnt").c_str());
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
