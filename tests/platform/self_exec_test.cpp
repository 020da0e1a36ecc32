#include "platform/self_exec.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;

// Runs exec_first_program in a child; answers its exit status, or 100 + errno when no exec happened.
int status_of_child(const std::vector<fs::path>& programs, std::vector<std::string> args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int error = exec_first_program(programs, argv.data());
        ::_exit(100 + error);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExecFirstProgram, StartsTheFirstThatExistsOrSaysWhyNot) {
    test::TempDir dir;
    test::write_text(dir / "not-a-program", "just text\n");  // no execute permission
    const fs::path missing = dir / "missing";
    struct Case {
        std::vector<fs::path> programs;
        int status;
    } cases[] = {
        {{missing, "/bin/sh"}, 7},
        {{"/bin/sh", missing}, 7},
        {{missing, dir / "also-missing"}, 100 + ENOENT},
        {{}, 100 + ENOENT},
        {{dir / "not-a-program", "/bin/sh"}, 100 + EACCES},
    };
    for (const Case& c : cases) EXPECT_EQ(status_of_child(c.programs, {"sh", "-c", "exit 7"}), c.status);
    // The arguments are passed as given, the program's own name included.
    EXPECT_EQ(status_of_child({"/bin/sh"}, {"pelmora", "-c", "test \"$0\" = pelmora"}), 0);
}

}  // namespace
}  // namespace pelmora::platform
