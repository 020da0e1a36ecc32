#include <gtest/gtest.h>

#include <regex>

#include "platform/machine_id.hpp"
#include "platform/mounts.hpp"
#include "platform/text.hpp"
#include "support/fixtures.hpp"
#include "support/scoped_mounts.hpp"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(LossyUtf8, ReplacesEachMaximalInvalidSequence) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xE2\x82", "\xEF\xBF\xBD"},                              // truncated sequence: one replacement
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong form
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF0\x9F\x97\x91", "\xF0\x9F\x97\x91"},                  // emoji kept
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
    for (const char* t :
         {"proc", "sysfs", "tmpfs", "devtmpfs", "cgroup2", "overlay", "squashfs", "nfs4", "fuse.sshfs"})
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

// Bind mounts show one file system, or folders of it, at several places: it
// is one volume, at the mount of its root folder (else its shortest mount
// point), in the place that mount has in the table.
TEST(Mounts, AFileSystemIsListedOnceWhateverPartsOfItAreMountedWhere) {
    TempDir tmp;
    for (auto name : {"bind", "bind-longer", "sub", "other", "a", "whole-of-a", "s1", "s10"})
        fs::create_directories(tmp / name);
    const std::string t = tmp.path().string();
    auto line = [&](int id, const std::string& dev, const std::string& root, const std::string& point,
                    const std::string& type) {
        return std::to_string(id) + " 1 " + dev + " " + root + " " + point + " rw - " + type + " /dev/x rw\n";
    };
    const std::string table = line(25, "254:0", "/srv/data", t + "/sub", "ext4") +  // a folder of "/", first
                              line(26, "254:0", "/", t + "/bind-longer", "ext4") +
                              line(27, "254:0", "/", "/", "ext4") +
                              line(28, "254:0", "/", t + "/bind", "ext4") +
                              line(29, "254:0", "/srv", t + "/bind-longer/x", "ext4") +
                              line(30, "8:17", "/", t + "/other", "vfat") +
                              line(31, "8:18", "/photos", t + "/a", "ext4") +  // shorter, but a folder
                              line(32, "8:18", "/", t + "/whole-of-a", "ext4") +
                              line(33, "8:19", "/@home", t + "/s10", "btrfs") +  // no root folder mounted
                              line(34, "8:19", "/@", t + "/s1", "btrfs");
    std::vector<std::string> points;
    for (const auto& v : list_local_volumes(parse_mountinfo(table))) points.push_back(v.mount_point);
    EXPECT_EQ(points, (std::vector<std::string>{"/", t + "/other", t + "/whole-of-a", t + "/s1"}));
}

// Which mounts below a walk's root show again what the walk reaches anyway.
TEST(Mounts, RepeatedMountsBelowARoot) {
    const std::string table =
        "1 0 8:1 / / rw - ext4 /dev/vda rw\n"
        "2 1 8:1 /home/ann /home/ann/mirror rw - ext4 /dev/vda rw\n"  // the home itself
        "3 1 8:1 /home/ann/docs /home/ann/docs-again rw - ext4 /dev/vda rw\n"
        "4 1 8:1 /srv/data /home/ann/data rw - ext4 /dev/vda rw\n"  // from outside the home
        "5 1 8:1 /srv/data /home/ann/data2 rw - ext4 /dev/vda rw\n"
        "6 1 8:1 /srv /home/ann/srv rw - ext4 /dev/vda rw\n"  // holds what 4 shows
        "7 1 8:2 / /home/ann/usb rw - vfat /dev/sdb1 rw\n"
        "8 1 8:2 / /home/ann/usb-again rw - vfat /dev/sdb1 rw\n"
        "9 1 8:1 / /home/ann/root rw - ext4 /dev/vda rw\n"          // holds the home
        "10 2 8:3 / /home/ann/mirror/usb rw - ext4 /dev/sdc1 rw\n"  // never reached
        "11 1 8:3 / /home/annex rw - ext4 /dev/sdc1 rw\n"           // shares a prefix only
        "12 1 0:40 / /home/ann/ram rw - tmpfs tmpfs rw\n"
        "13 1 8:4 /x /home/ann/hidden rw - ext4 /dev/sdd1 rw\n"
        "14 1 8:1 /srv/other /home/ann/hidden rw - ext4 /dev/vda rw\n";  // mounted over 13
    const auto entries = parse_mountinfo(table);
    using List = std::vector<std::string>;
    const std::vector<std::pair<std::string, List>> cases = {
        {"/home/ann",
         {"/home/ann/mirror", "/home/ann/docs-again", "/home/ann/data2", "/home/ann/srv",
          "/home/ann/usb-again", "/home/ann/root"}},
        {"/",
         {"/home/ann/mirror", "/home/ann/docs-again", "/home/ann/data", "/home/ann/data2", "/home/ann/srv",
          "/home/ann/usb-again", "/home/ann/root", "/home/ann/hidden"}},
        {"/home/ann/data", {}},  // a bind mount as the root: nothing below it
        {"/home/ann/srv", {}},
        {"/home",
         {"/home/ann/mirror", "/home/ann/docs-again", "/home/ann/data2", "/home/ann/srv",
          "/home/ann/usb-again", "/home/ann/root"}},
    };
    for (const auto& [root, expected] : cases) EXPECT_EQ(repeated_mounts(entries, root), expected) << root;

    // With one file system, every other one below the root is left out as well.
    const NonDiskMounts same_fs = mounts_left_out(entries, "/home/ann", true);
    for (const char* p : {"/home/ann/mirror", "/home/ann/usb", "/home/ann/usb-again", "/home/ann/ram"})
        EXPECT_TRUE(same_fs.points.contains(p)) << p;
    EXPECT_FALSE(same_fs.points.contains("/home/ann/data"));
    const NonDiskMounts any_fs = mounts_left_out(entries, "/home/ann", false);
    EXPECT_FALSE(any_fs.points.contains("/home/ann/usb"));
    EXPECT_TRUE(any_fs.points.contains("/home/ann/ram"));
}

TEST(Mounts, NonDiskMountPointsAndHowAWalkFromARootNamesThem) {
    const std::string table =
        "1 0 254:0 / / rw - ext4 /dev/vda rw\n"
        "2 1 0:20 / /proc rw - proc proc rw\n"
        "3 1 0:40 / /home/ann rw - tmpfs tmpfs rw\n"  // a walk's own root: never below it
        "4 3 0:41 / /home/ann/ram rw - tmpfs tmpfs rw\n"
        "5 3 8:17 / /home/ann/usb rw - vfat /dev/sdb1 rw\n"
        "6 3 0:42 / /home/ann/net rw - nfs4 srv:/x rw\n"
        "7 3 8:18 / /home/ann/net rw - ext4 /dev/sdc1 rw\n"  // mounted over: the disk is in use
        "8 3 8:19 / /home/ann/disk rw - ext4 /dev/sdd1 rw\n"
        "9 3 0:43 / /home/ann/disk rw - fuse.sshfs srv:/y rw\n"
        "10 3 0:22 / /home/ann/a/b/my\\040sys rw - sysfs sysfs rw\n"
        "11 1 0:44 / /home/annex rw - tmpfs tmpfs rw\n";  // shares a prefix, not a folder
    const NonDiskMounts mounts = non_disk_mounts(parse_mountinfo(table));
    using Set = std::unordered_set<std::string>;
    EXPECT_EQ(mounts.points, (Set{"/proc", "/home/ann", "/home/ann/ram", "/home/ann/disk",
                                  "/home/ann/a/b/my sys", "/home/annex"}));

    // A walk from a link to /home/ann builds its paths from the link's text.
    for (const std::string root : {"/l/ann", "/l/ann/", "l/ann"}) {
        std::string sep = root.ends_with('/') ? "" : "/";
        MountsBelow below = mounts_below(mounts, root, "/home/ann");
        EXPECT_EQ(below.points, (Set{root + sep + "ram", root + sep + "disk", root + sep + "a/b/my sys"}))
            << root;
        EXPECT_EQ(below.holders, (Set{root, root + sep + "a/b"})) << root;
    }
    EXPECT_EQ(mounts_below(mounts, "/", "/").points.size(), mounts.points.size());
    EXPECT_TRUE(mounts_below(mounts, "/x", "/home/ann/ram").points.empty());
}

// The live table is read once and kept until the kernel reports a change.
TEST(Mounts, LiveNonDiskMountsFollowTheMountTable) {
    TempDir tmp;
    const fs::path point = tmp / "ram";
    bool reused = false;  // another process may mount something in between: retry
    for (int i = 0; i < 20 && !reused; ++i) reused = current_non_disk_mounts() == current_non_disk_mounts();
    EXPECT_TRUE(reused);
    EXPECT_FALSE(current_non_disk_mounts()->points.contains(point.string()));
    {
        test::ScopedMounts ram;
        if (!ram.mount(point, "tmpfs")) GTEST_SKIP() << ram.error();
        EXPECT_TRUE(current_non_disk_mounts()->points.contains(point.string()));
        EXPECT_TRUE(is_non_disk_mount_point(*current_non_disk_mounts(), tmp / "." / "ram"));
    }
    EXPECT_FALSE(current_non_disk_mounts()->points.contains(point.string()));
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
    EXPECT_TRUE(
        std::regex_match(*a, std::regex("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")))
        << *a;
    EXPECT_EQ(a->find("0123456789"), std::string::npos);

    auto missing = app_machine_id("com.pelmora.pelmora", dir / "nope");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("No such file or directory (os error 2)"), std::string::npos);
}

}  // namespace
}  // namespace pelmora::platform
