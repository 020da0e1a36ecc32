#include "support/fixtures.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace pelmora::test {

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "pelmora-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = fs::canonical(tmpl);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make everything removable again (tests may take permissions away).
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ec2;
        if (it->is_directory(ec2) && !it->is_symlink(ec2))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec2);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void write_file(const fs::path& path, uint64_t size, char fill) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk(64 * 1024, fill);
    while (size > 0) {
        auto n = static_cast<std::streamsize>(std::min<uint64_t>(size, chunk.size()));
        out.write(chunk.data(), n);
        size -= static_cast<uint64_t>(n);
    }
}

void write_text(const fs::path& path, const std::string& text) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* v = std::getenv(name_.c_str())) old_ = v;
    if (value)
        ::setenv(name_.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

fs::path pelmora_binary() {
    return PELMORA_BINARY;
}

pid_t spawn_pelmora(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const fs::path& out, const fs::path& err, const fs::path& cwd) {
    return spawn_program(PELMORA_BINARY, args, env, out, err, cwd);
}

pid_t spawn_program(const fs::path& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, const fs::path& out, const fs::path& err,
                    const fs::path& cwd) {
    std::vector<std::string> env_strings = env;
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_strings{program.string()};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

RunResult run_pelmora(const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env, const fs::path& cwd) {
    TempDir io;
    auto out_path = io / "out", err_path = io / "err";
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string kv(*e);
        auto eq = kv.find('=');
        if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : env) {
        if (v)
            merged[k] = *v;
        else
            merged.erase(k);
    }
    std::vector<std::string> env_strings;
    for (const auto& [k, v] : merged) env_strings.push_back(k + "=" + v);

    pid_t pid = spawn_pelmora(args, env_strings, out_path, err_path, cwd);
    if (pid < 0) throw std::runtime_error(std::string("cannot start ") + PELMORA_BINARY);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    RunResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_text(out_path);
    r.err = read_text(err_path);
    return r;
}

FakeTools::FakeTools() = default;

void FakeTools::add(const std::string& name, const std::string& body) {
    auto script = dir_ / name;
    auto calls = dir_ / (name + ".calls");
    write_text(script, "#!/bin/sh\necho \"$*\" >> '" + calls.string() + "'\n" + body + "\n");
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
}

std::vector<std::string> FakeTools::calls(const std::string& name) const {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / (name + ".calls"));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string FakeTools::path_env() const {
    const char* path = std::getenv("PATH");
    return dir_.path().string() + ":" + (path ? path : "/usr/bin:/bin");
}

bool running_as_root() {
    return ::geteuid() == 0;
}

std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen());
    return out;
}

}  // namespace pelmora::test
