/*
 * Forks a child that switches to the given uid (also used as the gid), runs the test body there
 * and sends its string back through a pipe. The parent reads until end of file, waits for the
 * child and accepts the result only when the child exited with status 0.
 */
#include "support/run_as_user.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmora::test {

std::optional<std::string> run_as_user(unsigned uid, const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // Supplementary groups and the gid are set before setuid, since the process loses the
        // right to change them once its uid is dropped; any failure exits with 3.
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(3);
        // Nothing may escape the child: an exception would carry on with the
        // rest of the test program in this copy of the process.
        std::string out;
        try {
            out = body();
        } catch (...) {
            ::_exit(5);
        }
        size_t off = 0;
        while (off < out.size()) {
            ssize_t n = ::write(fds[1], out.data() + off, out.size() - off);
            if (n <= 0) ::_exit(4);
            off += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // End of file comes only when the child exits, because the parent closed its own write end
    // first.
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exits 3, 4 and 5 and a death by signal all give nullopt alike.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::optional<std::string> run_body_as_nobody(const std::function<std::string()>& body) {
    return run_as_user(65534, body);
}

}  // namespace pelmora::test
