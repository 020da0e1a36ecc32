#include "junk/docker_scan.hpp"

#include <gtest/gtest.h>

#include "fake_docker.hpp"
#include "junk/catalogue.hpp"
#include "support/fixtures.hpp"

namespace pelmora::junk {
namespace {

using test::FakeDocker;
using test::ScopedEnv;
using test::TempDir;

// Short bounds keep the hanging-tool cases to a few seconds (the fake hangs
// for 30 s), yet leave a loaded machine time to start the answering fakes.
const DockerTimeouts kQuick{.probe = std::chrono::milliseconds(3000),
                            .measure = std::chrono::milliseconds(3000)};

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
        total += expected[i].size;
    }
    EXPECT_EQ(category.size, total);
    EXPECT_EQ(category.file_count, expected.size());  // items, not files
}

TEST(DockerScan, NotInstalledGivesNoCategory) {
    TempDir empty_path;
    ScopedEnv path("PATH", empty_path.path().string());
    EXPECT_FALSE(scan_docker(kQuick).has_value());
}

TEST(DockerScan, DaemonDownGivesNoCategoryAndSkipsTheMeasurements) {
    FakeDocker docker;
    docker.answer("version", "Cannot connect to the Docker daemon\n", 1);
    docker.answer("images", "1GB\n");
    ScopedEnv path("PATH", docker.path_env());
    EXPECT_FALSE(scan_docker(kQuick).has_value());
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

    auto category = scan_docker(kQuick);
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

    auto category = scan_docker(kQuick);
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

    auto category = scan_docker(kQuick);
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

    auto category = scan_docker(kQuick);
    ASSERT_TRUE(category.has_value());
    expect_items(*category, {{"docker:containers", "Stopped Containers (1)", 2ull * 1024 * 1024, 1},
                             {"docker:buildcache", "Build Cache", 512ull * 1024 * 1024, 1}});
}

TEST(DockerScan, AHangingToolIsEndedAndTreatedAsFailed) {
    {
        FakeDocker docker;
        docker.hang("version", "24.0.7\n");
        ScopedEnv path("PATH", docker.path_env());
        // Were the probe waited for until it ended, it would succeed.
        EXPECT_FALSE(scan_docker(kQuick).has_value());
    }
    {
        FakeDocker docker;
        docker.answer("version", "24.0.7\n");
        docker.hang("images", "1GB\n");
        docker.answer("ps", "1kB\n");
        docker.answer("system", "");
        ScopedEnv path("PATH", docker.path_env());
        auto category = scan_docker(kQuick);
        ASSERT_TRUE(category.has_value());
        expect_items(*category, {{"docker:containers", "Stopped Containers (1)", 1024, 1}});
    }
}

}  // namespace
}  // namespace pelmora::junk
