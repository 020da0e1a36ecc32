#include "junk/docker_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/saturating.hpp"
#include "cleanup/log_capture.hpp"
#include "fake_docker.hpp"
#include "junk/catalogue.hpp"
#include "junk/junk_scan.hpp"
#include "platform/process.hpp"
#include "support/fixtures.hpp"

namespace pelmora::junk {
namespace {

using test::FakeDocker;
using test::ScopedEnv;
using test::TempDir;

// Time enough for the answering fakes on a loaded machine; only a case with
// a hanging fake waits for all of it.
const DockerBudget kAmple{.total = std::chrono::seconds(20)};
// The hanging fakes sleep 30 s: this short a budget is all such a case waits.
const DockerBudget kShort{.total = std::chrono::milliseconds(500)};
// Room for the fakes that answer at once even on a busy machine (each is a
// shell started afresh), still far below the hanging fakes' 30 s.
const DockerBudget kRoomy{.total = std::chrono::seconds(4)};

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

bool has_warning(const std::vector<std::string>& lines, const std::string& text) {
    return std::ranges::any_of(lines, [&](const std::string& l) {
        return l.find(" WARN ") != std::string::npos && l.find(text) != std::string::npos;
    });
}

struct ExpectedItem {
    std::string path;
    std::string name;
    uint64_t size;
    uint64_t file_count;
};

void expect_items(const JunkCategory& category, const std::vector<ExpectedItem>& expected) {
    ASSERT_EQ(category.items.size(), expected.size());
    uint64_t total = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& item = category.items[i];
        EXPECT_EQ(item.path, expected[i].path);
        EXPECT_EQ(item.name, expected[i].name);
        EXPECT_EQ(item.size, expected[i].size) << item.path;
        EXPECT_EQ(item.file_count, expected[i].file_count) << item.path;
        EXPECT_FALSE(item.is_directory);
        EXPECT_EQ(item.item_type, "docker");
        total = saturating_add(total, expected[i].size);
    }
    EXPECT_EQ(category.size, total);
    EXPECT_EQ(category.file_count, expected.size());  // items, not files
}

TEST(DockerScan, NotInstalledGivesNoCategory) {
    TempDir empty_path;
    ScopedEnv path("PATH", empty_path.path().string());
    EXPECT_FALSE(scan_docker(kAmple).has_value());
}

TEST(DockerScan, DaemonDownGivesNoCategoryAndSkipsTheMeasurements) {
    FakeDocker docker;
    docker.answer("version", "Cannot connect to the Docker daemon\n", 1);
    docker.answer("images", "1GB\n");
    ScopedEnv path("PATH", docker.path_env());
    EXPECT_FALSE(scan_docker(kAmple).has_value());
    EXPECT_EQ(docker.calls(), std::vector<std::string>{"version --format {{.Server.Version}}"});
}

TEST(DockerScan, MeasuresImagesContainersAndBuildCacheInFixedOrder) {
    FakeDocker docker;
    docker.answer("version", "24.0.7\n");
    // 0B and unreadable images are not counted.
    docker.answer("images", "1.5GB\n0B\n12.3kB\r\nN/A\n");
    // Every stopped container counts; only its own layer is reclaimed.
    docker.answer("ps", "1.09kB (virtual 1.2GB)\n0B (virtual 80MB)\n");
    docker.answer("system",
                  "Images\t2GB\t1.5GB (75%)\n"
                  "Containers\t2kB\t1.09kB (100%)\n"
                  "Local Volumes\t0B\t0B\n"
                  "Build Cache\t3GB\t 850MB (28%) \n");
    ScopedEnv path("PATH", docker.path_env());

    auto category = scan_docker(kAmple);
    ASSERT_TRUE(category.has_value());
    EXPECT_EQ(category->id, "docker");
    EXPECT_EQ(category->name, "Docker");
    EXPECT_EQ(category->icon, "\U0001F433");
    EXPECT_TRUE(category->safe_to_delete);
    expect_items(*category, {
                                {"docker:dangling_images", "Dangling Images (2)", 1'610'612'736 + 12'595, 2},
                                {"docker:containers", "Stopped Containers (2)", 1'116, 2},
                                {"docker:buildcache", "Build Cache", 850ull * 1024 * 1024, 1},
                            });
    // Started directly with these exact arguments (the fake joins them by spaces).
    EXPECT_EQ(docker.calls(), (std::vector<std::string>{
                                  "version --format {{.Server.Version}}",
                                  "images -f dangling=true --format {{.Size}}",
                                  "ps -a -f status=exited --format {{.Size}}",
                                  "system df --format {{.Type}}\t{{.Size}}\t{{.Reclaimable}}",
                              }));
}

TEST(DockerScan, NothingToReclaimStillGivesTheCategory) {
    FakeDocker docker;
    docker.answer("version", "24.0.7\n");
    docker.answer("images", "0B\n0B\n");  // all dangling images empty: no item
    docker.answer("ps", "");
    docker.answer("system", "Images\t1GB\t0B (0%)\nBuild Cache\t0B\t0B\n");
    ScopedEnv path("PATH", docker.path_env());

    auto category = scan_docker(kAmple);
    ASSERT_TRUE(category.has_value());
    expect_items(*category, {});
}

TEST(DockerScan, EmptyStoppedContainersAreStillOffered) {
    FakeDocker docker;
    docker.answer("version", "24.0.7\n");
    docker.answer("images", "");
    docker.answer("ps", "0B (virtual 1.2GB)\n0B\n");
    docker.answer("system", "Build Cache\t1GB\n");  // fewer than three fields: ignored
    ScopedEnv path("PATH", docker.path_env());

    auto category = scan_docker(kAmple);
    ASSERT_TRUE(category.has_value());
    expect_items(*category, {{"docker:containers", "Stopped Containers (2)", 0, 2}});
}

TEST(DockerScan, AFailingMeasurementLeavesOnlyItsPartOut) {
    FakeDocker docker;
    docker.answer("version", "24.0.7\n");
    docker.answer("images", "1GB\n", 1);
    docker.answer("ps", "2MB\n");
    docker.answer("system", "Build Cache\t1GB\t512MB\n");
    ScopedEnv path("PATH", docker.path_env());

    auto category = scan_docker(kAmple);
    ASSERT_TRUE(category.has_value());
    expect_items(*category, {{"docker:containers", "Stopped Containers (1)", 2ull * 1024 * 1024, 1},
                             {"docker:buildcache", "Build Cache", 512ull * 1024 * 1024, 1}});
}

TEST(DockerScan, AHangingProbeGivesNoCategory) {
    FakeDocker docker;
    docker.hang("version", "24.0.7\n");
    ScopedEnv path("PATH", docker.path_env());
    // Were the probe waited for until it ended, it would succeed.
    EXPECT_FALSE(scan_docker(kShort).has_value());
}

// One budget for the whole scan, not one per call: after a measurement used
// it up, the later ones are not started at all, and what was found before
// still makes the category.
TEST(DockerScan, AHangingMeasurementUsesUpTheScansTimeAndKeepsWhatWasFound) {
    FakeDocker docker;
    docker.answer("version", "24.0.7\n");
    docker.answer("images", "1GB\n");
    docker.hang("ps", "1kB\n");
    docker.answer("system", "Build Cache\t1GB\t512MB\n");
    ScopedEnv path("PATH", docker.path_env());
    test::LogCapture capture;

    auto category = scan_docker(kRoomy);
    ASSERT_TRUE(category.has_value());
    expect_items(*category, {{"docker:dangling_images", "Dangling Images (1)", 1ull << 30, 1}});
    EXPECT_EQ(docker.calls(), (std::vector<std::string>{
                                  "version --format {{.Server.Version}}",
                                  "images -f dangling=true --format {{.Size}}",
                                  "ps -a -f status=exited --format {{.Size}}",
                              }));
    auto lines = capture.lines();
    EXPECT_TRUE(has_warning(lines, "Docker command did not answer in time command=ps"));
    EXPECT_TRUE(has_warning(lines,
                            "Docker command skipped: the scan's time for Docker is used "
                            "up command=system budget_ms=4000"));
}

// A tool that answers more than is kept: the answer is incomplete (its last
// line may be cut), so that measurement counts as failed.
TEST(DockerScan, AnOverlongAnswerLeavesOnlyItsPartOut) {
    FakeDocker docker;
    docker.answer("version", "24.0.7\n");
    docker.flood("images", platform::kDefaultOutputLimit + 65536);
    docker.answer("ps", "2MB\n");
    docker.answer("system", "");
    ScopedEnv path("PATH", docker.path_env());
    test::LogCapture capture;

    auto category = scan_docker(kAmple);
    ASSERT_TRUE(category.has_value());
    expect_items(*category, {{"docker:containers", "Stopped Containers (1)", 2ull << 20, 1}});
    EXPECT_TRUE(has_warning(capture.lines(),
                            "Docker command answered more than can be read command=images "
                            "kept_bytes=" +
                                std::to_string(platform::kDefaultOutputLimit)));
}

// Sizes too large to hold stay at the largest value instead of wrapping
// round to a small one (two of them plus 5 B once gave 3).
TEST(DockerScan, TotalsSaturate) {
    FakeDocker docker;
    docker.answer("version", "24.0.7\n");
    docker.answer("images", "99999999999TB\n99999999999TB\n5B\n");
    docker.answer("ps", "99999999999TB\n5B (virtual 1GB)\n99999999999TB\n");
    docker.answer("system", "Build Cache\t1TB\t99999999999TB\nBuild Cache\t1TB\t99999999999TB\n");
    ScopedEnv path("PATH", docker.path_env());

    auto category = scan_docker(kAmple);
    ASSERT_TRUE(category.has_value());
    expect_items(*category, {
                                {"docker:dangling_images", "Dangling Images (3)", kMax, 3},
                                {"docker:containers", "Stopped Containers (3)", kMax, 3},
                                {"docker:buildcache", "Build Cache", kMax, 1},
                                {"docker:buildcache", "Build Cache", kMax, 1},
                            });
    EXPECT_EQ(category->size, kMax);
}

TEST(DockerScan, JunkScanTotalsSaturate) {
    TempDir home;
    test::write_file(home / "Library" / "Caches" / "app.cache", 5);
    FakeDocker docker;
    docker.answer("version", "24.0.7\n");
    docker.answer("images", "99999999999TB\n");
    docker.answer("ps", "");
    docker.answer("system", "");
    ScopedEnv home_env("HOME", home.path().string());
    ScopedEnv path("PATH", docker.path_env());

    auto result = scan_junk_files_sync({.docker = kAmple});
    ASSERT_TRUE(result.has_value()) << result.error();
    ASSERT_GE(result->categories.size(), 2u);
    EXPECT_EQ(result->categories[0].id, "docker");
    EXPECT_EQ(result->categories[1].id, "user_cache");
    EXPECT_EQ(result->categories[1].size, 5u);
    EXPECT_EQ(result->total_size, kMax);
}

// A cancel while Docker is measuring ends the hanging call there (it would
// otherwise run its 30 s and the scan would go on to the next call), and
// the whole scan answers that it was stopped.
bool called(const FakeDocker& docker, const std::string& line) {
    auto calls = docker.calls();
    return std::ranges::find(calls, line) != calls.end();
}

TEST(DockerScan, ACancelEndsTheRunningCallAndTheJunkScan) {
    TempDir home;
    FakeDocker docker;
    docker.answer("version", "24.0.7\n");
    docker.answer("images", "1GB\n");
    docker.hang("ps", "1kB\n");
    docker.answer("system", "");
    ScopedEnv home_env("HOME", home.path().string());
    ScopedEnv path("PATH", docker.path_env());

    CancelToken token;
    const auto started = std::chrono::steady_clock::now();
    auto scan = std::async(std::launch::async, [&] {
        return scan_junk_files_sync({.docker = {.total = std::chrono::seconds(60)}},
                                    ScanControl{.cancel = &token});
    });
    const std::string measuring = "ps -a -f status=exited --format {{.Size}}";
    while (!called(docker, measuring) &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(called(docker, measuring));
    token.cancel();

    auto result = scan.get();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Scan cancelled");
    // Well short of the fake's 30 s: the call was ended, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
    EXPECT_FALSE(called(docker, "system df --format {{.Type}}\t{{.Size}}\t{{.Reclaimable}}"));
}

}  // namespace
}  // namespace pelmora::junk
