// The explorer scan end to end on fixture trees: modes, top-level items,
// sizes from the real file system, counts and progress events.
#include "disk_explorer/explorer_scan.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "disk_explorer/scan_plan.hpp"
#include "overview/format_bytes.hpp"
#include "support/fixtures.hpp"

namespace pelmora::disk_explorer {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

uint64_t allocated(const fs::path& p) {
    struct stat st;
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return static_cast<uint64_t>(st.st_blocks) * 512;
}

std::string mountinfo_line(const fs::path& point, const std::string& type) {
    struct stat st;
    ::stat(point.c_str(), &st);
    return "30 1 " + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev)) + " / " +
           point.string() + " rw - " + type + " src rw\n";
}

ExplorerArgs args(std::optional<std::string> target, std::optional<double> min_size_mb = std::nullopt) {
    ExplorerArgs a;
    a.target_path = std::move(target);
    a.min_size_mb = min_size_mb;
    return a;
}

struct Scan {
    Result<ExplorerResult> result;
    std::vector<Json> events;
    Json json() const { return Json(*result); }
};

struct ExplorerFixture {
    TempDir tmp;
    fs::path root = tmp / "root";
    fs::path home = tmp / "home";
    ScanEnvironment env;

    ExplorerFixture() {
        fs::create_directories(root);
        fs::create_directories(home);
        env.fs_root = root.string();
        env.volumes.home = home;
        env.volumes.volumes_dir = root / "Volumes";
        env.volumes.mounts = platform::parse_mountinfo("1 0 8:1 / / rw - ext4 /dev/pelmora-none rw\n");
    }

    Scan scan(ExplorerArgs args) const {
        Scan s;
        s.result = scan_disk_for_explorer(args, env, [&s](const std::string& name, const Json& payload) {
            EXPECT_EQ(name, "scan_progress");
            s.events.push_back(payload);
        });
        return s;
    }
};

Json child_named(const Json& node, const std::string& name) {
    for (const auto& c : node["children"])
        if (c["name"] == name) return c;
    ADD_FAILURE() << "no child " << name << " in " << node["path"];
    return Json();
}

std::vector<std::string> names_of(const Json& node) {
    std::vector<std::string> out;
    if (node["children"].is_array())
        for (const auto& c : node["children"]) out.push_back(c["name"]);
    return out;
}

// Item reports in order: the unthrottled ones, without a current file.
std::vector<std::string> item_reports(const std::vector<Json>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e["current_file"].is_null() && e["current_folder"] != "Complete")
            out.push_back(e["current_folder"]);
    return out;
}

TEST(ExplorerScan, HomeModeMeasuresTheHomeFoldersAndApplications) {
    ExplorerFixture f;
    write_file(f.root / "Applications" / "Tool.app" / "Contents" / "bin", 1'500'000);
    write_file(f.home / "Documents" / "big.bin", 2'000'000);
    write_file(f.home / "Documents" / "note.txt", 100);
    fs::create_symlink(f.home / "loose.bin", f.home / "Documents" / "link-to-loose");
    for (int i = 0; i < 70; ++i) write_file(f.home / "Downloads" / ("f" + std::to_string(i)), 8192);
    fs::create_directories(f.home / "Music");
    write_file(f.home / "loose.bin", 3'000'000);  // plain files in the home folder are not items
    fs::create_directory_symlink(f.home / "Documents", f.home / "DocsLink");

    Scan s = f.scan({});
    ASSERT_TRUE(s.result) << s.result.error();
    Json r = s.json();
    const uint64_t tool = allocated(f.root / "Applications" / "Tool.app" / "Contents" / "bin");
    const uint64_t big = allocated(f.home / "Documents" / "big.bin");
    const uint64_t note = allocated(f.home / "Documents" / "note.txt");
    const uint64_t downloads = 70 * allocated(f.home / "Downloads" / "f0");

    EXPECT_EQ(r["root"]["name"], "Home");
    EXPECT_EQ(r["root"]["path"], f.home.string());
    EXPECT_EQ(r["root"]["color"], "#3D4250");
    EXPECT_EQ(r["root"]["is_dir"], true);
    EXPECT_EQ(names_of(r["root"]),
              (std::vector<std::string>{"Documents", "Applications", "Downloads", "Music"}));
    EXPECT_EQ(r["root"]["size"], tool + big + note + downloads);

    Json apps = child_named(r["root"], "Applications");
    EXPECT_EQ(apps["path"], (f.root / "Applications").string());
    EXPECT_EQ(apps["color"], "#5B7FBF");
    EXPECT_EQ(apps["children"][0]["name"], "Tool.app");
    EXPECT_EQ(apps["children"][0]["is_dir"], false);

    Json docs = child_named(r["root"], "Documents");
    EXPECT_EQ(docs["size"], big + note) << "the link adds nothing";
    EXPECT_EQ(names_of(docs), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(docs["children"][0]["size_formatted"], overview::format_bytes(big));

    Json dl = child_named(r["root"], "Downloads");
    EXPECT_EQ(names_of(dl), std::vector<std::string>{"70 small items"});
    EXPECT_EQ(dl["children"][0]["path"], (f.home / "Downloads").string() + "/[small items]");

    Json music = child_named(r["root"], "Music");
    EXPECT_EQ(music["size"], 0);
    EXPECT_TRUE(music["children"].is_null());

    EXPECT_EQ(r["total_folders"], 5) << "Applications, Tool.app, Documents, Downloads, Music";
    EXPECT_EQ(r["total_files"], 73);
    EXPECT_EQ(r["total_size"], tool + big + note + downloads);

    const std::vector<std::string> items = {(f.root / "Applications").string(),
                                            (f.home / "Documents").string(), (f.home / "Downloads").string(),
                                            (f.home / "Music").string()};
    EXPECT_EQ(item_reports(s.events), items);
    ASSERT_FALSE(s.events.empty());
    const Json& last = s.events.back();
    EXPECT_EQ(last["current_folder"], "Complete");
    EXPECT_EQ(last["percent_complete"], 100.0);
    EXPECT_EQ(last["estimated_seconds_remaining"], 0.0);
    EXPECT_EQ(last["files_scanned"], 73);
    for (size_t i = 1; i < s.events.size(); ++i)
        EXPECT_GE(s.events[i]["files_scanned"], s.events[i - 1]["files_scanned"]) << "counts never go back";
}

TEST(ExplorerScan, EmptyTargetScansHomeNamedAfterItWithoutApplications) {
    ExplorerFixture f;
    write_file(f.root / "Applications" / "x", 2'000'000);
    write_file(f.home / "Documents" / "a", 4096);
    Scan s = f.scan(args(""));
    ASSERT_TRUE(s.result);
    EXPECT_EQ(s.json()["root"]["name"], "home");
    EXPECT_EQ(s.json()["root"]["path"], f.home.string());
    EXPECT_EQ(names_of(s.json()["root"]), std::vector<std::string>{"Documents"});
}

TEST(ExplorerScan, PlainTargetShowsItsFoldersOnly) {
    ExplorerFixture f;
    fs::path target = f.tmp / "vol";
    write_file(target / "b" / "x", 2'000'000);
    write_file(target / "A" / "y", 3'000'000);
    write_file(target / "top.bin", 5'000'000);
    Scan s = f.scan(args(target.string() + "/"));
    ASSERT_TRUE(s.result);
    Json r = s.json();
    EXPECT_EQ(r["root"]["name"], "vol");
    EXPECT_EQ(r["root"]["path"], target.string() + "/");
    EXPECT_EQ(names_of(r["root"]), (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(child_named(r["root"], "A")["path"], (target / "A").string());
    EXPECT_EQ(item_reports(s.events),
              (std::vector<std::string>{(target / "A").string(), (target / "b").string()}))
        << "items are ordered by lower-cased name";

    Scan missing = f.scan(args((f.tmp / "nope").string()));
    ASSERT_TRUE(missing.result);
    EXPECT_EQ(missing.json()["root"]["children"], Json::array());
    EXPECT_EQ(missing.json()["root"]["size"], 0);
    ASSERT_EQ(missing.events.size(), 1u) << "only the final report";

    Scan truncated = f.scan(args(target.string() + std::string("\0/A", 3)));
    ASSERT_TRUE(truncated.result);
    EXPECT_EQ(truncated.json()["root"]["children"], Json::array()) << "not the folder before the NUL";
}

// One file is one file in the whole scan: a file with names in two
// top-level folders, and a folder that a bind mount shows again below the
// target (given here by the mount table), count once.
TEST(ExplorerScan, FilesWithSeveralNamesAndFoldersShownTwiceCountOnce) {
    ExplorerFixture f;
    fs::path target = f.tmp / "vol";
    write_file(target / "x" / "big", 3'000'000);
    fs::create_directories(target / "y" / "deeper");
    fs::create_hard_link(target / "x" / "big", target / "y" / "deeper" / "same");
    fs::create_hard_link(target / "x" / "big", target / "x" / "again");
    write_file(target / "data" / "film", 2'000'000);
    write_file(target / "z" / "again-data" / "film", 2'000'000);  // what the mount shows there
    f.env.volumes.mounts = platform::parse_mountinfo(
        "1 0 8:1 / / rw - ext4 /dev/pelmora-none rw\n"
        "2 1 8:1 " +
        (target / "data").string() + " " + (target / "z" / "again-data").string() +
        " rw - ext4 /dev/pelmora-none rw\n");
    Scan s = f.scan(args(target.string(), 1.0));
    ASSERT_TRUE(s.result);
    Json r = s.json();
    const uint64_t big = allocated(target / "x" / "big");
    const uint64_t film = allocated(target / "data" / "film");
    EXPECT_EQ(r["root"]["size"], big + film);
    EXPECT_EQ(r["total_size"], big + film);
    EXPECT_EQ(r["total_files"], 2);
    EXPECT_EQ(child_named(r["root"], "x")["size"].get<uint64_t>() +
                  child_named(r["root"], "y")["size"].get<uint64_t>(),
              big);
    EXPECT_EQ(child_named(r["root"], "z")["size"], 0);
}

TEST(ExplorerScan, NoHomeFolderFailsBeforeAnyEvent) {
    ExplorerFixture f;
    f.env.volumes.home.reset();
    for (auto target :
         {std::optional<std::string>(), std::optional<std::string>("home"), std::optional<std::string>("")}) {
        Scan s = f.scan(args(target));
        ASSERT_FALSE(s.result);
        EXPECT_EQ(s.result.error(), "Could not find home directory");
        EXPECT_TRUE(s.events.empty());
    }
}

TEST(ExplorerScan, ThresholdAndDepthArguments) {
    struct Case {
        std::optional<double> mb;
        uint64_t bytes;
    };
    const Case cases[] = {{std::nullopt, 1'000'000}, {0.0, 1}, {-3.0, 1}, {0.01, 10'000}, {1e-9, 1},
                          {1e300, UINT64_MAX}};
    for (const auto& c : cases) EXPECT_EQ(threshold_bytes(c.mb), c.bytes) << c.mb.value_or(-999);

    ExplorerFixture f;
    auto plan = plan_scan(args(f.home.string()), f.env);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->rules.max_depth, 8u);
    EXPECT_EQ(plan->rules.threshold, 1'000'000u);

    write_file(f.home / "d" / "small", 4096);
    Scan zero = f.scan(args(f.home.string(), 0.0));
    Scan negative = f.scan(args(f.home.string(), -1.0));
    EXPECT_EQ(zero.json().dump(), negative.json().dump());
    EXPECT_EQ(names_of(zero.json()["root"]["children"][0]), std::vector<std::string>{"small"});
}

TEST(ExplorerScan, WholeDiskModeSkipsSystemVolumesDevAndVirtualMounts) {
    ExplorerFixture f;
    const fs::path& r = f.root;
    write_file(r / "Users" / "alice" / "big", 2'000'000);
    write_file(r / "Users" / "alice" / "share" / "remote", 2'000'000);
    write_file(r / "usr" / "bin" / "tool", 1'500'000);
    fs::create_directory_symlink("usr/bin", r / "bin");
    write_file(r / "System" / "Library" / "lib", 2'000'000);
    write_file(r / "System" / "Volumes" / "Data" / "huge", 3'000'000);
    write_file(r / "dev" / "x", 2'000'000);
    write_file(r / "Volumes" / "Ext" / "x", 2'000'000);
    write_file(r / ".fseventsd" / "x", 2'000'000);
    write_file(r / "proc" / "x", 2'000'000);
    fs::create_directories(r / "zeta");
    f.env.volumes.mounts = platform::parse_mountinfo(
        "1 0 8:1 / / rw - ext4 /dev/pelmora-none rw\n" + mountinfo_line(r / "proc", "proc") +
        mountinfo_line(r / "Users" / "alice" / "share", "fuse.sshfs"));

    Scan s = f.scan(args("full-dedup"));
    ASSERT_TRUE(s.result);
    Json root = s.json()["root"];
    EXPECT_EQ(root["name"], "File System");
    EXPECT_EQ(root["path"], r.string());
    EXPECT_EQ(item_reports(s.events),
              (std::vector<std::string>{(r / "bin").string(), (r / "System").string(), (r / "Users").string(),
                                        (r / "usr").string(), (r / "zeta").string()}));
    EXPECT_EQ(names_of(root), (std::vector<std::string>{"System", "Users", "usr", "zeta"}))
        << "the link bin yields nothing";
    Json system = child_named(root, "System");
    EXPECT_EQ(system["size"], allocated(r / "System" / "Library" / "lib"));
    EXPECT_EQ(names_of(system), std::vector<std::string>{"Library"});
    Json users = child_named(root, "Users");
    EXPECT_EQ(users["size"], allocated(r / "Users" / "alice" / "big"));
    EXPECT_EQ(s.json()["total_size"], root["size"]);
}

std::string local_mount_line(const fs::path& point, const std::string& device,
                             const std::string& root = "/") {
    return "40 1 " + device + " " + root + " " + point.string() + " rw - ext4 /dev/pelmora-none rw\n";
}

// The whole-disk modes stay on the start-up disk's file system (as du -x):
// other local volumes below it are left out; a plain target still enters them.
TEST(ExplorerScan, WholeDiskModesStayOnTheStartupFileSystem) {
    ExplorerFixture f;
    const fs::path& r = f.root;
    write_file(r / "Users" / "alice" / "big", 2'000'000);
    write_file(r / "Users" / "alice" / "bound" / "x", 2'000'000);
    write_file(r / "media" / "usb" / "film", 3'000'000);
    write_file(r / "media" / "notes", 1'500'000);
    write_file(r / "data" / "db", 4'000'000);
    write_file(r / "usr" / "lib" / "a", 2'000'000);
    write_file(r / "usr" / "local" / "b", 3'000'000);
    f.env.volumes.mounts = platform::parse_mountinfo(
        "1 0 8:1 / / rw - ext4 /dev/pelmora-none rw\n" + local_mount_line(r / "media" / "usb", "8:33") +
        local_mount_line(r / "data", "8:34") + local_mount_line(r / "usr" / "local", "8:35") +
        local_mount_line(r / "Users" / "alice" / "bound", "8:1", "/srv"));  // a bind of the same disk

    Scan disk = f.scan(args("full-dedup"));
    ASSERT_TRUE(disk.result);
    Json root = disk.json()["root"];
    EXPECT_EQ(names_of(root), (std::vector<std::string>{"Users", "usr", "media"})) << "data is a volume";
    Json media = child_named(root, "media");
    EXPECT_EQ(media["size"], allocated(r / "media" / "notes"));
    EXPECT_EQ(names_of(media), std::vector<std::string>{"notes"}) << "usb is left out, not an empty leaf";
    EXPECT_EQ(child_named(root, "Users")["size"],
              allocated(r / "Users" / "alice" / "big") + allocated(r / "Users" / "alice" / "bound" / "x"));
    EXPECT_EQ(child_named(root, "usr")["size"], allocated(r / "usr" / "lib" / "a"));
    EXPECT_EQ(disk.json()["total_size"], root["size"]);

    Scan sys = f.scan(args("system"));
    ASSERT_TRUE(sys.result);
    EXPECT_EQ(sys.json()["root"]["size"], allocated(r / "usr" / "lib" / "a"));

    Scan plain = f.scan(args(r.string()));
    ASSERT_TRUE(plain.result);
    Json plain_root = plain.json()["root"];
    auto plain_names = names_of(plain_root);
    std::sort(plain_names.begin(), plain_names.end());
    EXPECT_EQ(plain_names, (std::vector<std::string>{"Users", "data", "media", "usr"}));
    EXPECT_EQ(child_named(plain_root, "media")["size"],
              allocated(r / "media" / "notes") + allocated(r / "media" / "usb" / "film"));
}

// The same with a real file system of its own below the scanned root, read
// from the live mount table.
TEST(ExplorerScan, WholeDiskModeLeavesOutARealVolumeMountedBelowIt) {
    ExplorerFixture f;
    const fs::path& r = f.root;
    write_file(r / "Users" / "alice" / "big", 2'000'000);
    const fs::path point = r / "media" / "usb";
    fs::create_directories(point);
    const fs::path image = f.tmp / "usb.img";
    const std::string make = "mkfs.ext2 -q -F '" + image.string() + "' 4096 >'" +
                             (f.tmp / "mkfs.out").string() + "' 2>&1 && mount -o loop '" + image.string() +
                             "' '" + point.string() + "' 2>>'" + (f.tmp / "mkfs.out").string() + "'";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "cannot mount an ext2 image here (no loop devices?): "
                     << test::read_text(f.tmp / "mkfs.out");
    struct Unmount {
        fs::path point;
        ~Unmount() { ::umount2(point.c_str(), MNT_DETACH); }
    } unmount{point};
    write_file(point / "film", 3'000'000);
    f.env.volumes.mounts = platform::read_mount_table();

    Scan disk = f.scan(args("full-dedup"));
    ASSERT_TRUE(disk.result);
    Json root = disk.json()["root"];
    EXPECT_EQ(root["size"], allocated(r / "Users" / "alice" / "big"));
    Json media = child_named(root, "media");
    EXPECT_EQ(media["size"], 0u) << "media holds only the volume";
    EXPECT_TRUE(names_of(media).empty());

    Scan plain = f.scan(args(r.string()));
    ASSERT_TRUE(plain.result);
    EXPECT_EQ(child_named(plain.json()["root"], "media")["size"], allocated(point / "film"));
}

// The mount table names places by their resolved paths; a target reached
// through a link still leaves its non-disk mounts out.
TEST(ExplorerScan, NonDiskMountsAreLeftOutOfATargetGivenThroughALink) {
    ExplorerFixture f;
    const fs::path vol = f.tmp / "vol";
    write_file(vol / "alice" / "big", 2'000'000);
    write_file(vol / "alice" / "share" / "remote", 3'000'000);
    write_file(vol / "bob" / "x", 2'000'000);
    fs::create_directory_symlink(vol, f.tmp / "link");
    f.env.volumes.mounts = platform::parse_mountinfo("1 0 8:1 / / rw - ext4 /dev/pelmora-none rw\n" +
                                                     mountinfo_line(vol / "alice" / "share", "fuse.sshfs") +
                                                     mountinfo_line(vol / "bob", "proc"));

    Scan s = f.scan(args((f.tmp / "link").string()));
    ASSERT_TRUE(s.result);
    Json root = s.json()["root"];
    EXPECT_EQ(names_of(root), std::vector<std::string>{"alice"}) << "bob is a mount point";
    Json alice = child_named(root, "alice");
    EXPECT_EQ(alice["size"], allocated(vol / "alice" / "big"));
    EXPECT_EQ(names_of(alice), std::vector<std::string>{"big"});
}

TEST(ExplorerScan, SystemAndDataVolumeModes) {
    ExplorerFixture f;
    const fs::path& r = f.root;
    write_file(r / "System" / "Library" / "a", 2'000'000);
    write_file(r / "usr" / "b", 2'000'000);
    fs::create_directory_symlink("usr", r / "bin");
    Scan sys = f.scan(args("system"));
    ASSERT_TRUE(sys.result);
    EXPECT_EQ(sys.json()["root"]["name"], "System Volume");
    EXPECT_EQ(item_reports(sys.events),
              (std::vector<std::string>{(r / "bin").string(), (r / "System/Library").string(),
                                        (r / "usr").string()}));

    const fs::path data = r / "System" / "Volumes" / "Data";
    write_file(data / "Users" / "alice" / "big", 2'000'000);
    write_file(data / "Volumes" / "x", 2'000'000);
    write_file(data / "System" / "y", 2'000'000);
    Scan dv = f.scan(args("/System/Volumes/Data"));
    ASSERT_TRUE(dv.result);
    Json root = dv.json()["root"];
    EXPECT_EQ(root["name"], "Data Volume");
    EXPECT_EQ(root["path"], data.string());
    EXPECT_EQ(names_of(root), std::vector<std::string>{"Users"});
    EXPECT_EQ(root["size"], allocated(data / "Users" / "alice" / "big")) << "the data volume is measured";
    EXPECT_EQ(names_of(child_named(root, "Users")), std::vector<std::string>{"alice"});
}

TEST(ExplorerScan, CliPrintsTheResultAndProgressEvents) {
    TempDir home;
    write_file(home / "Documents" / "big", 2'000'000);
    auto run =
        test::run_pelmora({"call", "scan_disk_for_explorer",
                           R"({"targetPath":")" + home.path().string() + R"(","maxDepth":3})", "--events"},
                          {{"HOME", home.path().string()}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    Json answer = Json::parse(run.out);
    EXPECT_EQ(answer["root"]["children"][0]["name"], "Documents");
    EXPECT_EQ(answer["total_files"], 1);
    EXPECT_NE(run.err.find(R"("event":"scan_progress")"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(R"("current_folder":"Complete")"), std::string::npos);
}

}  // namespace
}  // namespace pelmora::disk_explorer
