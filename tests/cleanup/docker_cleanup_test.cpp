#include "cleanup/docker_cleanup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "log_capture.hpp"
#include "platform/process.hpp"
#include "support/fixtures.hpp"

namespace pelmora::cleanup {
namespace {

using test::FakeTools;
using test::ScopedEnv;

using test::has_line;

// The image step stalls (it would succeed after 30 s) and the build-cache
// step prints more than is kept: the stalled step is ended at its bound and
// reported, and the sequence still goes on to the end.
TEST(DockerCleanup, AStalledPruneStepIsEndedAndReportedAndTheRestStillRuns) {
    FakeTools tools;
    tools.add("docker",
              "[ \"$1\" = image ] && { sleep 30; exit 0; }\n"
              "[ \"$1\" = builder ] && { yes 'deleted: sha256' | head -c " +
                  std::to_string(platform::kDefaultOutputLimit + 65536) +
                  "; exit 0; }\n"
                  "echo 'Total reclaimed space: 0B'");
    ScopedEnv path("PATH", tools.path_env());
    test::LogCapture capture;

    auto failed = run_docker_cleanup(std::chrono::milliseconds(600));
    EXPECT_EQ(failed,
              std::vector<std::string>{"docker image prune -af: timed out after 0.6 s and was stopped"});
    EXPECT_EQ(tools.calls("docker"),
              (std::vector<std::string>{"container prune -f", "image prune -af", "builder prune -af"}));
    auto lines = capture.lines();
    EXPECT_TRUE(has_line(lines, " WARN", "Docker command timed out: docker image prune -af"));
    EXPECT_TRUE(has_line(lines, " WARN", "Docker command output was cut: docker builder prune -af"));
    EXPECT_TRUE(has_line(lines, " INFO", "Container prune output: Total reclaimed space: 0B"));
    EXPECT_TRUE(has_line(lines, " INFO", "Docker cleanup completed"));
}

}  // namespace
}  // namespace pelmora::cleanup
