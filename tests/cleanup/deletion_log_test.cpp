// The deletion records name user paths only by their hash, except in debug
// records (written only when debug logging was switched on).
#include <gtest/gtest.h>

#include "cleanup/deletion.hpp"
#include "log_capture.hpp"
#include "logging/path_hash.hpp"
#include "logging/record_line.hpp"
#include "support/fixtures.hpp"

namespace pelmora::cleanup {
namespace {

using test::FakeTools;
using test::ScopedEnv;
using test::TempDir;

using test::has_line;

TEST(DeletionLog, PathsAppearHashedAboveDebugAndPlainOnlyInDebugRecords) {
    TempDir tmp;
    test::write_file(tmp / "secret-name.bin", 12);
    const auto file = (tmp / "secret-name.bin").string();
    const auto missing = (tmp / "missing-name").string();
    FakeTools tools;
    // The fake docker prints one line to standard output and one to standard error on every call,
    // so both streams reach the log.
    tools.add("docker", "echo pruned; echo warned >&2");
    ScopedEnv path("PATH", tools.path_env());
    test::LogCapture capture;

    // A real file, a missing path and a Docker item make three paths, which the span prefix
    // checked below reports as path_count=3.
    ASSERT_TRUE(delete_files_command({file, missing, "docker:containers"}).has_value());
    auto lines = capture.lines();
    for (const auto& l : lines) {
        // DEBUG records are exempt; every other record must hold neither file name in plain text
        // and must sit inside the delete_files span.
        if (l.find("DEBUG") != std::string::npos) continue;
        EXPECT_EQ(l.find("secret-name"), std::string::npos) << l;
        EXPECT_EQ(l.find("missing-name"), std::string::npos) << l;
        EXPECT_NE(l.find("delete_files{path_count=3}:"), std::string::npos) << l;
    }
    // The starting record names the request only through hash_paths, the Docker item included.
    EXPECT_TRUE(has_line(lines, " INFO",
                         "Starting deletion of files count=3 paths=" +
                             logging::hash_paths({file, missing, "docker:containers"})));
    EXPECT_TRUE(
        has_line(lines, " INFO",
                 "Deleted item path_hash=" + logging::hash_path(file) + " size_bytes=12 is_dir=false"));
    // The missing path is skipped without a failure, and only a DEBUG record names it in full.
    EXPECT_TRUE(has_line(lines, "DEBUG", "Path does not exist, skipping path=" + missing));
    EXPECT_TRUE(
        has_line(lines, " INFO", "Docker items in deletion request: [\"docker:containers\"] docker_count=1"));
    EXPECT_TRUE(has_line(lines, " INFO", "Container prune output: pruned"));
    EXPECT_TRUE(has_line(lines, " INFO", "Image prune stderr: warned"));
    // Two deleted: the file and the Docker item; the 12 bytes are the file's alone.
    EXPECT_TRUE(
        has_line(lines, " INFO", "Deletion complete deleted_count=2 deleted_size_bytes=12 failed_count=0"));
}

TEST(DeletionLog, RefusalIsAnErrorRecordWithTheHash) {
    test::LogCapture capture;
    // A home folder path with its trailing slash is refused as a whole, and the ERROR record
    // carries its hash, not the path.
    ASSERT_FALSE(delete_files_command({"/Users/ann/"}).has_value());
    EXPECT_TRUE(has_line(
        capture.lines(), "ERROR",
        "BLOCKED: Attempted to delete user home directory path_hash=" + logging::hash_path("/Users/ann/")));
}

// The log folder of a Linux home (in the XDG state folder) gives up only its
// rotated files, like the macOS one; anything else of that name goes whole.
TEST(DeletionLog, TheStateFolderLogGivesUpOnlyRotatedFiles) {
    TempDir tmp;
    ScopedEnv home("HOME", tmp.path().string());
    // The file dated today by UTC stands for the current log and must survive.
    const std::string today = logging::utc_date(std::chrono::system_clock::now());
    // The empty suffix runs with XDG_STATE_HOME unset, so the log folder falls back to
    // .local/state under HOME; the other points the variable into the fixture.
    for (const char* state : {"", "/xdg-state"}) {
        SCOPED_TRACE(state);
        ScopedEnv xdg("XDG_STATE_HOME",
                      *state ? std::optional<std::string>(tmp.path().string() + state) : std::nullopt);
        const auto logs = *state ? tmp / "xdg-state/pelmora/logs" : tmp / ".local/state/pelmora/logs";
        test::write_file(logs / ("pelmora.log." + today), 1000);
        test::write_file(logs / "pelmora.log.2024-01-01", 10);
        test::write_file(logs / "pelmora-debug.log.2024-01-01", 40);
        test::LogCapture capture;

        auto reply = delete_files_command({logs.string() + "/"});
        ASSERT_TRUE(reply.has_value()) << reply.error();
        // Only pelmora.log.2024-01-01 goes (10 bytes): the current log and the rotated debug log
        // both stay.
        EXPECT_EQ((*reply)["deleted_count"], 1);
        EXPECT_EQ((*reply)["deleted_size"], 10);
        EXPECT_TRUE(std::filesystem::exists(logs / ("pelmora.log." + today)));
        EXPECT_TRUE(std::filesystem::exists(logs / "pelmora-debug.log.2024-01-01"));
        EXPECT_FALSE(std::filesystem::exists(logs / "pelmora.log.2024-01-01"));
        EXPECT_TRUE(
            has_line(capture.lines(), " INFO", "Deleting Pelmora rotated logs only (keeping current log)"));
    }
    // Not the log folder in effect: an ordinary folder.
    test::write_file(tmp / "other/pelmora/logs/pelmora.log.2024-01-01", 10);
    // The same names under tmp/other are not the log folder in effect, so the whole folder is
    // removed, given here without a trailing slash.
    auto reply = delete_files_command({(tmp / "other/pelmora/logs").string()});
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(std::filesystem::exists(tmp / "other/pelmora/logs"));
}

}  // namespace
}  // namespace pelmora::cleanup
