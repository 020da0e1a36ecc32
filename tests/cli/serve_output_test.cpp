// What browser mode writes where: the address alone on standard output, the
// log's records on standard error only when asked for (-v), and without a
// window program `pelmora` alone says so and starts browser mode.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "cli/cli_home.hpp"

namespace pelmora::test {
namespace {

const std::regex kAddress(R"(http://127\.0\.0\.1:[0-9]+/#token=[0-9a-f]+\n)");

// Starts `program` with `args`, waits (up to a minute) until its standard
// output holds a whole line, then stops it; answers what it wrote.
RunResult run_until_first_line(const fs::path& program, const std::vector<std::string>& args,
                               const CliHome& fx) {
    TempDir io;
    pid_t pid = spawn_program(program, args, fx.env_entries(), io / "out", io / "err");
    EXPECT_GT(pid, 0);
    RunResult r;
    for (int i = 0; i < 600 && pid > 0; ++i) {
        if (read_text(io / "out").ends_with("\n")) break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    r.out = read_text(io / "out");
    r.err = read_text(io / "err");
    return r;
}

TEST(ServeOutput, TheAddressAloneOnStandardOutputRecordsOnlyWhenAsked) {
    CliHome fx;
    RunResult quiet = run_until_first_line(pelmora_binary(), {"serve", "--port", "0"}, fx);
    EXPECT_TRUE(std::regex_match(quiet.out, kAddress)) << quiet.out;
    EXPECT_EQ(quiet.err, "") << "no records below warnings, no hint off a terminal";

    RunResult verbose = run_until_first_line(pelmora_binary(), {"serve", "-v", "--port", "0"}, fx);
    EXPECT_TRUE(std::regex_match(verbose.out, kAddress)) << verbose.out;
    EXPECT_NE(verbose.err.find(" INFO "), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("Browser mode listening"), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.err.find('\x1b'), std::string::npos) << "no colour off a terminal";
}

TEST(ServeOutput, AnErrorIsOneMessage) {
    CliHome fx;
    // A port that is taken: the first server holds it.
    TempDir io;
    pid_t first =
        spawn_program(pelmora_binary(), {"serve", "--port", "0"}, fx.env_entries(), io / "out", io / "err");
    ASSERT_GT(first, 0);
    for (int i = 0; i < 600 && !read_text(io / "out").ends_with("\n"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string taken = read_text(io / "out");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(taken, m, std::regex(R"(:([0-9]+)/)"))) << taken;
    RunResult second = fx.run({"serve", "--port", m[1].str()});
    kill(first, SIGTERM);
    waitpid(first, nullptr, 0);
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err,
              "pelmora: Could not listen on 127.0.0.1:" + m[1].str() + " (is the port in use?)\n");
}

// The command line's package alone: no window program beside the binary or
// where it is installed, so `pelmora` says what is missing and serves the
// interface to a browser instead.
TEST(WindowFallback, WithoutTheWindowProgramBrowserModeStartsWithAHint) {
    CliHome fx;
    TempDir bin;
    const fs::path alone = bin / "pelmora";
    std::error_code ec;
    fs::create_hard_link(pelmora_binary(), alone, ec);
    if (ec) fs::copy_file(pelmora_binary(), alone);
    ASSERT_FALSE(fs::exists(bin / "pelmora-window"));
    RunResult r = run_until_first_line(alone, {}, fx);
    EXPECT_TRUE(std::regex_match(r.out, kAddress)) << r.out << r.err;
    EXPECT_EQ(r.err,
              "pelmora: the desktop window is not installed (on Debian it comes with the package pelmora); "
              "starting browser mode instead\n");
}

}  // namespace
}  // namespace pelmora::test
