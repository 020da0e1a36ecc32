#pragma once
// Helpers shared by the native tests: temporary fixture folders, files of a
// given size, running the built binary with a fixture HOME, and fake external
// tools that record their arguments.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::test {

namespace fs = std::filesystem;

// A fresh temporary folder, removed (with everything below it) on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& rel) const { return path_ / rel; }

private:
    fs::path path_;
};

// Writes `size` bytes (filled with `fill`) at `path`, creating parent folders.
void write_file(const fs::path& path, uint64_t size, char fill = 'x');
void write_text(const fs::path& path, const std::string& text);

// `n` bytes no compressor or block comparison mistakes for each other; the
// same seed gives the same bytes.
std::string random_bytes(size_t n, unsigned seed);
std::string read_text(const fs::path& path);

// Sets an environment variable for the scope; restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();

private:
    std::string name_;
    std::optional<std::string> old_;
};

struct RunResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Starts the built `pelmora` binary with `args` and exactly the environment
// `env` ("NAME=value" entries), standard input empty, standard output and
// error written to `out` and `err`, in the folder `cwd` (when not empty),
// without waiting; -1 when it cannot start.
pid_t spawn_pelmora(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::filesystem::path& out, const std::filesystem::path& err,
                    const std::filesystem::path& cwd = {});

// The built `pelmora` binary.
fs::path pelmora_binary();

// spawn_pelmora for another program (a copy of the binary, say).
pid_t spawn_program(const fs::path& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, const fs::path& out, const fs::path& err,
                    const fs::path& cwd = {});

// Runs the built `pelmora` binary with `args`, extra environment entries
// (a value of nullopt removes the variable), in the folder `cwd` (when not
// empty), and waits for it.
RunResult run_pelmora(const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env = {},
                      const std::filesystem::path& cwd = {});

// A folder of fake tools to put first on PATH. Each fake is a shell script
// that appends its arguments (one line per call, arguments joined by spaces)
// to "<name>.calls" in the folder and then runs `body`.
class FakeTools {
public:
    FakeTools();
    void add(const std::string& name, const std::string& body);
    std::vector<std::string> calls(const std::string& name) const;
    // PATH with the fake folder first.
    std::string path_env() const;
    const fs::path& dir() const { return dir_.path(); }

private:
    TempDir dir_;
};

// True when the tests run with root privileges (permission cases differ).
bool running_as_root();

}  // namespace pelmora::test
