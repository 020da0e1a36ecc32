// What delete_files removes, measures and reports, on fixture folders only.
#include "cleanup/deletion.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <set>

#include "logging/record_line.hpp"
#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"

namespace pelmora::cleanup {
namespace {

namespace fs = std::filesystem;
using test::FakeTools;
using test::ScopedEnv;
using test::TempDir;

Json delete_ok(const std::vector<std::string>& paths) {
    auto reply = delete_files_command(paths);
    EXPECT_TRUE(reply.has_value()) << reply.error();
    return reply.value_or(Json());
}

TEST(DeleteFiles, AnswersTheRecordKeysInOrder) {
    TempDir tmp;
    auto answer = delete_ok({(tmp / "missing").string()});
    EXPECT_EQ(answer.dump(), R"({"deleted_count":0,"deleted_size":0,"failed":[]})");
}

TEST(DeleteFiles, RemovesFilesAndFoldersAndCountsWhatWasMeasured) {
    TempDir tmp;
    test::write_file(tmp / "a.bin", 100);
    test::write_file(tmp / "dir" / "x", 200);
    test::write_file(tmp / "dir" / "sub" / "deeper" / "y", 300);
    fs::create_directories(tmp / "dir" / "empty");
    test::write_file(tmp / "keep.txt", 7);

    auto answer =
        delete_ok({(tmp / "a.bin").string(), (tmp / "dir").string() + "/", (tmp / "missing").string()});
    EXPECT_EQ(answer["deleted_count"], 2);
    EXPECT_EQ(answer["deleted_size"], 600);
    EXPECT_TRUE(answer["failed"].empty());
    EXPECT_FALSE(fs::exists(tmp / "a.bin"));
    EXPECT_FALSE(fs::exists(tmp / "dir"));
    EXPECT_TRUE(fs::exists(tmp / "keep.txt"));
}

TEST(DeleteFiles, LinkSelectedByItselfIsRemovedAsALinkOnly) {
    TempDir tmp;
    test::write_file(tmp / "target" / "data.bin", 5000);
    test::write_file(tmp / "file.bin", 3000);
    fs::create_directory_symlink(tmp / "target", tmp / "dir-link");
    fs::create_symlink(tmp / "file.bin", tmp / "file-link");

    auto answer = delete_ok({(tmp / "dir-link").string(), (tmp / "file-link").string()});
    EXPECT_EQ(answer["deleted_count"], 2);
    // Removing a link frees the link, not what it points to.
    EXPECT_LT(answer["deleted_size"].get<uint64_t>(), 3000u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "dir-link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "file-link")));
    EXPECT_EQ(fs::file_size(tmp / "target" / "data.bin"), 5000u);
    EXPECT_EQ(fs::file_size(tmp / "file.bin"), 3000u);
}

TEST(DeleteFiles, LinksInsideARemovedFolderAreNotFollowed) {
    TempDir tmp;
    test::write_file(tmp / "outside" / "precious" / "photo.jpg", 4000);
    test::write_file(tmp / "outside" / "notes.txt", 40);
    test::write_file(tmp / "junk" / "cache.bin", 10);
    fs::create_directory_symlink(tmp / "outside", tmp / "junk" / "to-outside");
    fs::create_directories(tmp / "junk" / "nested");
    fs::create_directory_symlink(tmp / "outside" / "precious", tmp / "junk" / "nested" / "precious-link");
    fs::create_symlink(tmp / "outside" / "notes.txt", tmp / "junk" / "notes-link");
    fs::create_directory_symlink("/", tmp / "junk" / "root-link");

    auto answer = delete_ok({(tmp / "junk").string()});
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_EQ(answer["deleted_size"], 10);
    EXPECT_TRUE(answer["failed"].empty()) << answer.dump();
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "junk")));
    EXPECT_EQ(fs::file_size(tmp / "outside" / "precious" / "photo.jpg"), 4000u);
    EXPECT_EQ(fs::file_size(tmp / "outside" / "notes.txt"), 40u);
}

TEST(DeleteFiles, RemovesThroughALinkedParentFolderAtTheResolvedPlace) {
    TempDir tmp;
    test::write_file(tmp / "real" / "old.zip", 20);
    test::write_file(tmp / "real" / "keep.zip", 20);
    fs::create_directory_symlink(tmp / "real", tmp / "alias");

    auto answer = delete_ok({(tmp / "alias" / "old.zip").string()});
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_FALSE(fs::exists(tmp / "real" / "old.zip"));
    EXPECT_TRUE(fs::exists(tmp / "real" / "keep.zip"));
    EXPECT_TRUE(fs::is_symlink(tmp / "alias"));
}

TEST(DeleteFiles, MissingPathsAndDanglingLinksArePassedOver) {
    TempDir tmp;
    fs::create_symlink(tmp / "nowhere", tmp / "dangling");
    auto answer = delete_ok({(tmp / "missing").string(), (tmp / "no" / "parent").string(),
                             (tmp / "dangling").string(), std::string("/tmp/x\0y", 8)});
    EXPECT_EQ(answer.dump(), R"({"deleted_count":0,"deleted_size":0,"failed":[]})");
}

// Dot-dot is resolved by text for the checks, but only an item that the path
// as received also names on disk is removed: "file/.." names nothing, and
// "link/.." lies above the link's target, not at the link's own folder.
TEST(DeleteFiles, DotDotThatTheSystemResolvesElsewhereRemovesNothing) {
    TempDir tmp;
    test::write_file(tmp / "keep" / "notes.txt", 10);
    test::write_file(tmp / "keep" / "other.txt", 10);
    test::write_file(tmp / "elsewhere" / "e.txt", 10);
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "keep" / "link");
    test::write_file(tmp / "gone" / "sub" / "x", 10);

    auto answer = delete_ok({(tmp / "keep" / "notes.txt").string() + "/..",
                             (tmp / "keep" / "link").string() + "/..",
                             (tmp / "keep" / "link").string() + "/.",
                             (tmp / "gone" / "sub").string() + "/.."});
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_TRUE(answer["failed"].empty());
    EXPECT_TRUE(fs::exists(tmp / "keep" / "other.txt"));
    EXPECT_TRUE(fs::is_symlink(tmp / "keep" / "link"));
    EXPECT_TRUE(fs::exists(tmp / "elsewhere" / "e.txt"));
    EXPECT_FALSE(fs::exists(tmp / "gone"));  // where text and system agree
}

TEST(DeleteFiles, RotatedLogsOnlyForTheProgramsLogFolder) {
    TempDir tmp;
    ScopedEnv home("HOME", tmp.path().string());
    auto logs = tmp / "Library" / "Logs" / "Pelmora";
    const std::string today = logging::utc_date(std::chrono::system_clock::now());
    test::write_file(logs / ("pelmora.log." + today), 1000);
    test::write_file(logs / "pelmora.log.2024-01-01", 10);
    test::write_file(logs / "pelmora.log.2024-01-02", 20);
    test::write_file(logs / ("pelmora-debug.log." + today), 30);
    test::write_file(logs / "pelmora-debug.log.2024-01-01", 40);
    test::write_file(logs / "notes.txt", 50);
    fs::create_directories(logs / "pelmora.log.folder");

    for (const auto& requested : {logs.string(), logs.string() + "/"}) {
        test::write_file(logs / "pelmora.log.2024-01-03", 5);
        auto answer = delete_ok({requested});
        EXPECT_TRUE(answer["failed"].empty()) << requested;
        if (requested == logs.string()) {
            EXPECT_EQ(answer["deleted_count"], 3);
            EXPECT_EQ(answer["deleted_size"], 35);
        } else {
            EXPECT_EQ(answer["deleted_count"], 1);
            EXPECT_EQ(answer["deleted_size"], 5);
        }
    }
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(logs)) left.insert(e.path().filename().string());
    EXPECT_EQ(left,
              (std::set<std::string>{"pelmora.log." + today, "pelmora-debug.log." + today,
                                     "pelmora-debug.log.2024-01-01", "notes.txt", "pelmora.log.folder"}));
}

TEST(DeleteFiles, DockerPathsRunThePruneSequenceOnce) {
    TempDir tmp;
    FakeTools tools;
    tools.add("docker", "echo \"Total reclaimed space: 0B\"");
    ScopedEnv path("PATH", tools.path_env());
    test::write_file(tmp / "file", 9);

    auto answer = delete_ok(
        {"docker:dangling_images", (tmp / "file").string(), "docker:containers", "docker:buildcache"});
    EXPECT_EQ(answer.dump(), R"({"deleted_count":4,"deleted_size":9,"failed":[]})");
    EXPECT_EQ(tools.calls("docker"),
              (std::vector<std::string>{"container prune -f", "image prune -af", "builder prune -af"}));
}

TEST(DeleteFiles, DockerPathsCountEvenWithoutDocker) {
    TempDir empty_path;
    ScopedEnv path("PATH", empty_path.path().string());
    auto answer = delete_ok({"docker:containers", "docker:buildcache"});
    EXPECT_EQ(answer.dump(), R"({"deleted_count":2,"deleted_size":0,"failed":[]})");
}

TEST(DeleteFiles, RemovalTheSystemRefusesIsReportedAndTheRestGoesOn) {
    // As root every removal is allowed, so the request runs as nobody there.
    TempDir tmp;
    test::open_to_everyone(tmp.path());
    auto home = tmp / "home";
    fs::create_directories(home);
    test::give_to_nobody(home);
    // A read-only folder: its file cannot be unlinked.
    test::write_file(tmp / "locked" / "file.bin", 10);
    // A writable folder holding a read-only one: removed in part, failed as a whole.
    test::write_file(tmp / "mixed" / "loose.bin", 30);
    test::write_file(tmp / "mixed" / "stuck" / "inner.bin", 40);
    test::give_to_nobody(tmp / "mixed");
    // A file of nobody's in a writable folder: removed.
    test::write_file(home / "ok.bin", 20);
    test::give_to_nobody(home);
    fs::permissions(tmp / "locked", fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(tmp / "mixed" / "stuck", fs::perms::owner_write, fs::perm_options::remove);

    const auto locked = (tmp / "locked" / "file.bin").string();
    const auto mixed = (tmp / "mixed").string();
    Json request = {{"paths", {locked, mixed, (home / "ok.bin").string()}}};
    auto run =
        test::run_pelmora_unprivileged({"call", "delete_files", request.dump()}, {{"HOME", home.string()}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto answer = Json::parse(run.out);
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_EQ(answer["deleted_size"], 20);
    EXPECT_EQ(answer["failed"], Json::array({locked + ": Permission denied (os error 13)",
                                             mixed + ": Permission denied (os error 13)"}));
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_TRUE(fs::exists(tmp / "mixed" / "stuck" / "inner.bin"));
    EXPECT_FALSE(fs::exists(tmp / "mixed" / "loose.bin"));
    EXPECT_FALSE(fs::exists(home / "ok.bin"));
}

}  // namespace
}  // namespace pelmora::cleanup
