#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace pelmora::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

ProcessOutput run_shell(const std::string& script, milliseconds timeout, size_t output_limit) {
    auto run = run_process({"sh", "-c", script}, timeout, output_limit);
    EXPECT_TRUE(run.has_value()) << run.error();
    return run ? *run : ProcessOutput{};
}

TEST(RunProcess, KeepsTheFirstBytesOfEachStreamUpToTheLimit) {
    struct Case {
        const char* script;
        size_t limit;
        std::string out, err;
        bool out_truncated, err_truncated;
    };
    const Case cases[] = {
        {"printf abcd; printf xy >&2", 4, "abcd", "xy", false, false},  // exactly the limit is whole
        {"printf abcd; printf xyz >&2", 3, "abc", "xyz", true, false},
        {"printf ab; printf cd; printf wxyz >&2", 3, "abc", "wxy", true, true},  // across two writes
        {"printf abcd", 0, "", "", true, false},
    };
    for (const auto& c : cases) {
        auto run = run_shell(c.script, seconds(20), c.limit);
        EXPECT_TRUE(run.success()) << c.script;
        EXPECT_EQ(run.out, c.out) << c.script;
        EXPECT_EQ(run.err, c.err) << c.script;
        EXPECT_EQ(run.out_truncated, c.out_truncated) << c.script;
        EXPECT_EQ(run.err_truncated, c.err_truncated) << c.script;
    }
}

// Far more than a pipe holds on both streams, one after the other: were the
// dropped part not read, the child would block on its first stream for good.
TEST(RunProcess, ATalkativeToolIsCappedAtTheDefaultAndStillEnds) {
    const size_t flood = kDefaultOutputLimit + 1024 * 1024;
    auto script = "printf first; head -c " + std::to_string(flood) +
                  " /dev/zero; printf second >&2; head -c " + std::to_string(flood) +
                  " /dev/zero >&2; exit 3";
    auto run = run_process({"sh", "-c", script}, seconds(60));
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_FALSE(run->timed_out);
    EXPECT_TRUE(run->exited);
    EXPECT_EQ(run->exit_code, 3);
    EXPECT_EQ(run->out.size(), kDefaultOutputLimit);
    EXPECT_EQ(run->err.size(), kDefaultOutputLimit);
    EXPECT_TRUE(run->out.starts_with("first"));
    EXPECT_TRUE(run->err.starts_with("second"));
    EXPECT_TRUE(run->out_truncated);
    EXPECT_TRUE(run->err_truncated);
}

TEST(RunProcess, ATimeoutStillEndsAToolThatFloodsWithoutEnd) {
    // The children of the tool end with it: their output pipes close, so the
    // call returns at all.
    // Long enough for both to fill their share on a busy machine.
    auto run = run_shell("yes out & yes err >&2", seconds(3), 4096);
    EXPECT_TRUE(run.timed_out);
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.out.size(), 4096u);
    EXPECT_EQ(run.err.size(), 4096u);
    EXPECT_TRUE(run.out.starts_with("out\nout\n"));
    EXPECT_TRUE(run.err.starts_with("err\nerr\n"));
    EXPECT_TRUE(run.out_truncated);
    EXPECT_TRUE(run.err_truncated);
}

}  // namespace
}  // namespace pelmora::platform
