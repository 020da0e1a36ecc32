// The volume a folder's Trash belongs to is the mount that holds the folder,
// matched by whole path components.
#include "platform/freedesktop_trash.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"
#include "support/scoped_mounts.hpp"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;

TEST(VolumeTop, IsTheNearestMountHoldingTheFolderByWholeNames) {
    test::TempDir tmp;
    test::ScopedMounts mounts;
    const fs::path top = tmp / "vol";
    if (!mounts.mount(top, "tmpfs")) GTEST_SKIP() << "cannot mount here: " << mounts.error();
    fs::create_directories(top / "a/b");
    fs::create_directories(tmp / "volume-sibling");

    EXPECT_EQ(volume_top_of(top), top);
    EXPECT_EQ(volume_top_of(top / "a/b"), top);
    auto sibling = volume_top_of(tmp / "volume-sibling");
    ASSERT_TRUE(sibling.has_value());
    EXPECT_NE(*sibling, top);
    EXPECT_EQ(volume_top_of(tmp.path()), sibling);
    EXPECT_EQ(volume_top_of("/"), fs::path("/"));
}

}  // namespace
}  // namespace pelmora::platform
