#pragma once
// A fake `docker` first on PATH that answers each sub-command ("version",
// "images", "ps", "system") from fixture text and records its arguments.
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace pelmora::test {

class FakeDocker {
public:
    FakeDocker();
    // What `docker <command> ...` prints on standard output and its exit code.
    void answer(const std::string& command, const std::string& out, int exit_code = 0);
    // `docker <command> ...` sleeps far longer than any test timeout, then
    // answers `out` with success: only a bounded wait keeps it out.
    void hang(const std::string& command, const std::string& out);
    // `docker <command> ...` prints `bytes` bytes of "1GB" lines, then
    // succeeds: only a cap on what is kept keeps it out of memory.
    void flood(const std::string& command, size_t bytes);
    std::vector<std::string> calls() const { return tools_.calls("docker"); }
    std::string path_env() const { return tools_.path_env(); }

private:
    FakeTools tools_;
    TempDir answers_;
};

}  // namespace pelmora::test
