#include "platform/self_exec.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pelmora::platform {
namespace {

std::vector<unsigned char> file_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs exec_image in a child; answers its exit status, or 100 + errno when the exec failed.
int status_of_child(const std::vector<unsigned char>& image, std::vector<std::string> args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int error = exec_image(image, "pelmora-test", argv.data());
        ::_exit(100 + error);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExecImage, RunsTheProgramInMemoryWithTheGivenArguments) {
    const auto sh = file_bytes("/bin/sh");
    ASSERT_FALSE(sh.empty());
    EXPECT_EQ(status_of_child(sh, {"sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(status_of_child(sh, {"sh", "-c", "test \"$0\" = sh"}), 0);
}

TEST(ExecImage, BytesThatAreNoProgramAnswerTheErrorAndKeepTheProcess) {
    const std::vector<unsigned char> junk(64, 0x5a);
    const std::vector<std::string> args{"junk"};
    std::vector<char*> argv{const_cast<char*>(args[0].c_str()), nullptr};
    EXPECT_EQ(exec_image(junk, "pelmora-test", argv.data()), ENOEXEC);
}

}  // namespace
}  // namespace pelmora::platform
