#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string_view>
#include <thread>

#include "platform/os_error.hpp"

extern char** environ;

namespace pelmora::platform {
namespace {

struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

std::vector<char*> c_argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Starts the child with stdin from /dev/null and, when given, stdout/stderr
// into the pipes' write ends.
int spawn(const std::vector<std::string>& argv, int out_fd, int err_fd, pid_t& pid) {
    if (argv.empty()) return EINVAL;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (err_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Own process group, so a timed-out tool is ended with what it started.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    auto args = c_argv(argv);
    int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc;
}

// How long one wait lasts while a cancel may arrive.
constexpr std::chrono::milliseconds kCancelSlice{50};

// Ends the child and everything it started in its process group, and reaps it.
void kill_and_reap(pid_t pid, int& status) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Appends what still fits below `limit`; the rest is dropped and noted.
void keep(std::string& sink, bool& truncated, std::string_view chunk, size_t limit) {
    size_t room = limit - std::min(limit, sink.size());
    if (chunk.size() > room) truncated = true;
    sink.append(chunk.substr(0, room));
}

}  // namespace

Result<ProcessOutput> run_process(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                                  size_t output_limit, const CancelToken* cancel) {
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return fail(os_error_text(errno));
    Fd out_r{out_pipe[0]}, out_w{out_pipe[1]};
    if (pipe2(err_pipe, O_CLOEXEC) != 0) return fail(os_error_text(errno));
    Fd err_r{err_pipe[0]}, err_w{err_pipe[1]};

    pid_t pid = -1;
    if (int rc = spawn(argv, out_w.fd, err_w.fd, pid); rc != 0) return fail(os_error_text(rc));
    out_w.reset();
    err_w.reset();

    ProcessOutput result;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd fds[2] = {{out_r.fd, POLLIN, 0}, {err_r.fd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    bool* truncated[2] = {&result.out_truncated, &result.err_truncated};
    int open_count = 2;
    char buf[65536];
    while (open_count > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            break;
        }
        if (cancelled(cancel)) {
            result.cancelled = true;
            break;
        }
        if (cancel) left = std::min(left, kCancelSlice);
        int n = ::poll(fds, 2, static_cast<int>(left.count()));
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                keep(*sinks[i], *truncated[i], {buf, static_cast<size_t>(got)}, output_limit);
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                fds[i].fd = -1;
                --open_count;
            }
        }
    }

    int status = 0;
    if (result.timed_out || result.cancelled) {
        kill_and_reap(pid, status);
        return result;
    }
    // Output closed: the tool has normally ended, but it may have handed its
    // pipes away; still honour the deadline.
    while (true) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) break;
        const bool stop = cancelled(cancel);
        if (stop || std::chrono::steady_clock::now() >= deadline) {
            (stop ? result.cancelled : result.timed_out) = true;
            kill_and_reap(pid, status);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exit_code = WEXITSTATUS(status);
    }
    return result;
}

Result<void> spawn_detached(const std::vector<std::string>& argv) {
    pid_t pid = -1;
    if (int rc = spawn(argv, -1, -1, pid); rc != 0) return fail(os_error_text(rc));
    std::thread([pid] {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

}  // namespace pelmora::platform
