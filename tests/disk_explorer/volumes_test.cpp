/*
 * Checks which volumes list_volumes offers, using a temporary home, a Volumes folder and mount
 * tables written as mountinfo text. Each test builds a VolumeFixture, sets its mounts or folder
 * contents, then checks the entries in order: home first, start-up disk second, then any further
 * volumes. Mounts are filtered by file system kind, by whether the mount point is a real folder,
 * and by device, so one device appears once. The last test runs the command form against the real
 * machine.
 */
#include "disk_explorer/volumes.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace pelmora::disk_explorer {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Builds one mountinfo line with parent id 1 and root "/", e.g. id 2, "/proc", "proc", "proc"
// gives "2 1 8:2 / /proc rw,relatime - proc proc rw\n".
std::string mountinfo_line(int id, const std::string& point, const std::string& type,
                           const std::string& source) {
    // A device of its own for each line: one device at two places is one volume.
    return std::to_string(id) + " 1 8:" + std::to_string(id) + " / " + point + " rw,relatime - " + type +
           " " + source + " rw\n";
}

// The home folder exists from the start, but the Volumes folder is only named here; tests that
// need it create it themselves.
struct VolumeFixture {
    TempDir tmp;
    VolumeSources sources;

    VolumeFixture() {
        fs::create_directories(tmp / "home");
        sources.home = tmp / "home";
        sources.volumes_dir = tmp / "Volumes";
    }
    // Replaces the whole mount table, so call it once with every line before list_volumes.
    void mounts(const std::string& text) { sources.mounts = platform::parse_mountinfo(text); }
};

// With only the root and a virtual /proc mount, the answer is home plus the start-up disk.
// Comparing dump() output also checks the order of the home entry's keys and its zero space
// figures.
TEST(ListVolumes, HomeAndStartupDiskAlone) {
    VolumeFixture f;
    f.mounts(mountinfo_line(1, "/", "ext4", "/dev/pelmora-test-no-such-disk") +
             mountinfo_line(2, "/proc", "proc", "proc"));
    Json answer = Json(list_volumes(f.sources));
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0].dump(), Json({{"name", "Home Directory"},
                                      {"path", (f.tmp / "home").string()},
                                      {"total_space", 0},
                                      {"available_space", 0},
                                      {"is_home", true}})
                                    .dump());
    EXPECT_EQ(answer[1]["name"], "File System") << "the root file system has no label";
    // The start-up entry's path is the fixed text "full-dedup", not the mount point "/".
    EXPECT_EQ(answer[1]["path"], "full-dedup");
    EXPECT_EQ(answer[1]["is_home"], false);
}

// A home path that does not exist and an unset home both leave only the start-up entry.
TEST(ListVolumes, MissingHomeDropsOnlyTheHomeEntry) {
    VolumeFixture f;
    f.sources.home = f.tmp / "nowhere";
    EXPECT_EQ(list_volumes(f.sources).size(), 1u);
    f.sources.home.reset();
    auto volumes = list_volumes(f.sources);
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].path, "full-dedup");
}

// Of six mounts only the vfat one becomes an entry: nfs is network, tmpfs is virtual, the hosts
// mount point is a file, "gone" was never created, and "/" is already the start-up disk. The
// entry's name is the last part of its mount point.
TEST(ListVolumes, RealLocalMountsOtherThanRootAreVolumes) {
    VolumeFixture f;
    for (auto name : {"usb", "net", "ram", "hosts-dir"}) fs::create_directories(f.tmp / "media" / name);
    test::write_text(f.tmp / "hosts", "127.0.0.1 localhost\n");
    const std::string media = (f.tmp / "media").string();
    f.mounts(mountinfo_line(1, "/", "ext4", "/dev/none0") +                         //
             mountinfo_line(2, media + "/usb", "vfat", "/dev/none1") +              // listed
             mountinfo_line(3, media + "/net", "nfs", "server:/x") +                // network
             mountinfo_line(4, media + "/ram", "tmpfs", "tmpfs") +                  // virtual
             mountinfo_line(5, (f.tmp / "hosts").string(), "ext4", "/dev/none0") +  // a file
             mountinfo_line(6, media + "/gone", "ext4", "/dev/none2"));             // not there
    auto volumes = list_volumes(f.sources);
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[2].name, "usb");
    EXPECT_EQ(volumes[2].path, media + "/usb");
    EXPECT_EQ(volumes[2].total_space, 0u);
    EXPECT_EQ(volumes[2].available_space, 0u);
    EXPECT_FALSE(volumes[2].is_home);
}

// Device 8:2 is mounted twice, and the entry kept is the usb path although usb-again comes first
// in the text. The three 8:1 mounts, including the folder of "/" mounted at data, add nothing
// beyond the start-up disk.
TEST(ListVolumes, AVolumeBindMountedElsewhereIsOfferedOnce) {
    VolumeFixture f;
    for (auto name : {"usb", "usb-again", "root-bind", "data"})
        fs::create_directories(f.tmp / "media" / name);
    const std::string media = (f.tmp / "media").string();
    f.mounts(
        "1 0 8:1 / / rw - ext4 /dev/none0 rw\n"
        "2 1 8:2 / " +
        media +
        "/usb-again rw - vfat /dev/none1 rw\n"
        "3 1 8:2 / " +
        media +
        "/usb rw - vfat /dev/none1 rw\n"
        "4 1 8:1 / " +
        media +
        "/root-bind rw - ext4 /dev/none0 rw\n"
        "5 1 8:1 /srv/data " +
        media + "/data rw - ext4 /dev/none0 rw\n");  // a folder of "/", as containers mount them
    auto volumes = list_volumes(f.sources);
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[1].path, "full-dedup");
    EXPECT_EQ(volumes[2].path, media + "/usb");
}

// Of four Volumes entries only the Backup folder is listed. The link to "/" only gives the
// start-up entry its name, and neither the link to /tmp nor the plain file appears.
TEST(ListVolumes, VolumesFolderWhereItExists) {
    VolumeFixture f;
    fs::create_directories(f.tmp / "Volumes" / "Backup");
    fs::create_symlink("/", f.tmp / "Volumes" / "Startup");
    fs::create_symlink("/tmp", f.tmp / "Volumes" / "Elsewhere");
    test::write_text(f.tmp / "Volumes" / "note", "x");
    auto volumes = list_volumes(f.sources);
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[1].name, "Startup") << "a link to / names the start-up disk";
    EXPECT_EQ(volumes[2].name, "Backup");
    EXPECT_EQ(volumes[2].path, (f.tmp / "Volumes" / "Backup").string());
}

// "//." also resolves to "/", so both links name the start-up disk. Directory order is not fixed,
// so the expected name is read from the same listing.
TEST(ListVolumes, LastLinkToRootNamesTheStartupDisk) {
    VolumeFixture f;
    fs::create_directories(f.tmp / "Volumes");
    fs::create_symlink("/", f.tmp / "Volumes" / "One");
    fs::create_symlink("//.", f.tmp / "Volumes" / "Two");
    // Whichever the listing returns last wins.
    std::string last;
    for (const auto& e : fs::directory_iterator(f.tmp / "Volumes")) last = e.path().filename().string();
    EXPECT_EQ(startup_disk_name(f.sources), last);
}

// On the real machine only the array shape and the start-up entry are certain; other entries
// depend on the host.
TEST(ListVolumes, CommandAnswersAnArrayWithTheStartupDisk) {
    auto answer = list_volumes_command();
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->is_array());
    bool startup = false;
    for (const auto& v : *answer) startup = startup || v["path"] == "full-dedup";
    EXPECT_TRUE(startup);
}

}  // namespace
}  // namespace pelmora::disk_explorer
