#include "fake_docker.hpp"

namespace pelmora::test {

FakeDocker::FakeDocker() {
    // Sub-commands without an answer fail like a tool that does not know them.
    auto dir = answers_.path().string();
    tools_.add("docker",
               "d='" + dir + "'\n" +
                   "[ -f \"$d/$1.sleep\" ] && sleep \"$(cat \"$d/$1.sleep\")\"\n"
                   "[ -f \"$d/$1.flood\" ] && { yes 1GB | head -c \"$(cat \"$d/$1.flood\")\"; exit 0; }\n"
                   "[ -f \"$d/$1.out\" ] || exit 64\n"
                   "cat \"$d/$1.out\"\n"
                   "exit \"$(cat \"$d/$1.rc\")\"");
}

void FakeDocker::answer(const std::string& command, const std::string& out, int exit_code) {
    write_text(answers_ / (command + ".out"), out);
    write_text(answers_ / (command + ".rc"), std::to_string(exit_code));
}

void FakeDocker::hang(const std::string& command, const std::string& out) {
    answer(command, out);
    write_text(answers_ / (command + ".sleep"), "30");
}

void FakeDocker::flood(const std::string& command, size_t bytes) {
    write_text(answers_ / (command + ".flood"), std::to_string(bytes));
}

}  // namespace pelmora::test
