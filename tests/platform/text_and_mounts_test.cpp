#include <regex>

#include <gtest/gtest.h>

#include "platform/machine_id.hpp"
#include "platform/mounts.hpp"
#include "platform/text.hpp"
#include "support/fixtures.hpp"

namespace pelmora::platform {
namespace {

TEST(LossyUtf8, ReplacesEachMaximalInvalidSequence) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xE2\x82", "\xEF\xBF\xBD"},                  // truncated sequence: one replacement
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // overlong form
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF0\x9F\x97\x91", "\xF0\x9F\x97\x91"},      // emoji kept
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(lossy_utf8(std::string_view(in)), out);
}

TEST(LowerCase, FullUnicode) {
    EXPECT_EQ(to_lower_unicode("/Users/ÄNN/MUSIC"), "/users/änn/music");
    EXPECT_EQ(to_lower_unicode("ΣΟΦΊΑ"), "σοφία");
}

TEST(Mounts, ParsesMountinfoAndKeepsRealLocalVolumes) {
    const std::string table =
        "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "30 27 8:17 / /media/ann/My\\040Disk rw,nosuid shared:5 - vfat /dev/sdb1 rw\n"
        "31 27 0:40 / /run/user/0 rw - tmpfs tmpfs rw\n"
        "32 27 0:41 / /mnt/share rw - nfs4 srv:/x rw\n"
        "garbage line\n";
    auto entries = parse_mountinfo(table);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].mount_point, "/media/ann/My Disk");
    EXPECT_EQ(entries[2].fs_type, "vfat");
    EXPECT_EQ(entries[2].source, "/dev/sdb1");
    EXPECT_TRUE(is_real_local_fs("ext4"));
    for (const char* t : {"proc", "sysfs", "tmpfs", "devtmpfs", "cgroup2", "overlay", "squashfs", "nfs4", "fuse.sshfs"})
        EXPECT_FALSE(is_real_local_fs(t)) << t;

    // Only "/" exists on this machine of those local mounts; the rest have no figures.
    auto volumes = list_local_volumes(entries);
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].mount_point, "/");
    EXPECT_GT(volumes[0].total, 0u);
}

TEST(Mounts, AMountPointMountedTwiceIsListedOnce) {
    const std::string table =
        "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
        "28 1 254:1 / / rw - xfs /dev/vdb rw\n";
    auto volumes = list_local_volumes(parse_mountinfo(table));
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].mount.fs_type, "xfs");
}

TEST(MachineId, StableAppSpecificUuid) {
    test::TempDir dir;
    test::write_text(dir / "machine-id", "0123456789abcdef0123456789abcdef\n");
    auto a = app_machine_id("com.pelmora.pelmora", dir / "machine-id");
    auto b = app_machine_id("com.pelmora.pelmora", dir / "machine-id");
    auto other = app_machine_id("another.app", dir / "machine-id");
    ASSERT_TRUE(a && b && other);
    EXPECT_EQ(*a, *b);
    EXPECT_NE(*a, *other);
    EXPECT_TRUE(std::regex_match(*a, std::regex("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))) << *a;
    EXPECT_EQ(a->find("0123456789"), std::string::npos);

    auto missing = app_machine_id("com.pelmora.pelmora", dir / "nope");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("No such file or directory (os error 2)"), std::string::npos);
}

}  // namespace
}  // namespace pelmora::platform
