#include "shell/connection_server.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

#include "logging/log.hpp"
#include "platform/socket_owner.hpp"
#include "shell/connection_workers.hpp"
#include "shell/http_errors.hpp"
#include "shell/log_target.hpp"
#include "shell/request_head.hpp"
#include "shell/socket_stream.hpp"

namespace pelmora::shell {
namespace {

// The library's listen queue of five drops connection attempts when a page
// opens several at once, and each dropped one waits a second to retry.
constexpr int kListenBacklog = 128;
// Request line plus headers; a browser sends one or two kilobytes.
constexpr size_t kMaxHead = 32 * 1024;
// Requests served over one connection before it is closed.
constexpr size_t kMaxRequestsPerConnection = 100000;
// How long a refused peer may go on sending before the connection closes.
constexpr auto kLinger = std::chrono::seconds(2);

thread_local int t_serving_socket = -1;
thread_local bool t_close_after_answer = false;

class Serving {
public:
    explicit Serving(int sock) { t_serving_socket = sock; }
    ~Serving() { t_serving_socket = -1; }
};

// The library hands each accepted connection to its task queue on the
// listening thread. This queue runs that job there and then: the job only
// screens the peer and passes the connection on to a worker, so a connection
// that is refused never holds one.
class ScreeningQueue final : public httplib::TaskQueue {
public:
    explicit ScreeningQueue(ConnectionWorkers& workers) : workers_(workers) {}
    void enqueue(std::function<void()> job) override { job(); }
    void shutdown() override { workers_.shutdown(); }

private:
    ConnectionWorkers& workers_;
};

// Anything on the machine can connect to a loopback port. Only the account
// Pelmora runs as (and root, which could read the token anyway) may talk to
// it: another account's connections are closed unanswered, so they can
// neither guess at the token nor hold workers with slow requests.
bool peer_allowed(int sock) {
    auto owner = platform::local_peer_owner(sock);
    return owner && (*owner == ::geteuid() || *owner == 0);
}

}  // namespace

int serving_socket() {
    return t_serving_socket;
}

void close_after_answer() {
    t_close_after_answer = true;
}

ConnectionServer::ConnectionServer(const ServerLimits& limits) : limits_(limits) {
    if (::pipe2(stop_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        LOG_WARN(kTarget, "No stop signal for browser-mode connections; stopping waits for them");
        stop_pipe_[0] = stop_pipe_[1] = -1;
    }
    // Without it every kept-alive request waits for the peer's delayed
    // acknowledgement (about 40 ms) before its answer's last part is sent.
    set_tcp_nodelay(true);
    // The library's default, SO_REUSEPORT, lets a second server of the same
    // account listen on a port that one already serves, and the kernel then
    // splits the connections between the two. SO_REUSEADDR only allows a
    // quick restart over connections that are closing; a port in use is
    // refused.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_payload_max_length(limits_.max_body);
    set_keep_alive_max_count(kMaxRequestsPerConnection);
    set_keep_alive_timeout(std::chrono::ceil<std::chrono::seconds>(limits_.idle_time).count());
    new_task_queue = [this] {
        workers_ = std::make_unique<ConnectionWorkers>(limits_.max_workers);
        return new ScreeningQueue(*workers_);
    };
}

ConnectionServer::~ConnectionServer() {
    for (int fd : stop_pipe_)
        if (fd >= 0) ::close(fd);
}

int ConnectionServer::bind(const std::string& host, int port) {
    int bound = -1;
    if (port == 0)
        bound = bind_to_any_port(host);
    else if (bind_to_port(host, port))
        bound = port;
    // Listening again on a listening socket only lengthens its queue.
    if (bound > 0) ::listen(svr_sock_, kListenBacklog);
    return bound;
}

void ConnectionServer::stop_connections() {
    if (stop_pipe_[1] >= 0) (void)!::write(stop_pipe_[1], "", 1);
}

void ConnectionServer::refuse_early(SocketStream& stream, int status, const std::string& why) {
    std::string body = error_body(why);
    std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + status_phrase(status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
    if (stream.send_all(answer)) stream.finish_early(kLinger);
}

bool ConnectionServer::process_and_close_socket(socket_t sock) {
    if (!peer_allowed(sock)) {
        // One record per refusal would let the other account fill the log.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            LOG_WARN(kTarget, "Closed a browser-mode connection from another account");
        ::close(sock);
        return true;
    }
    workers_->enqueue([this, sock] { serve(sock); });
    return true;
}

void ConnectionServer::serve(int sock) {
    Serving serving(sock);
    auto as_ms = [](time_t sec, time_t usec) {
        return std::chrono::ceil<std::chrono::milliseconds>(std::chrono::seconds(sec) +
                                                            std::chrono::microseconds(usec));
    };
    StreamTimeouts timeouts{as_ms(read_timeout_sec_, read_timeout_usec_),
                            as_ms(write_timeout_sec_, write_timeout_usec_)};
    SocketStream stream(sock, stop_pipe_[0], timeouts);
    for (size_t served = 0; served < keep_alive_max_count_; ++served) {
        std::string_view head;
        HeadWait waited = stream.wait_for_head(limits_.idle_time, limits_.head_time, kMaxHead, head);
        if (waited == HeadWait::Late) {
            LOG_DEBUG(kTarget, "Closed a browser-mode connection whose request head came too slowly");
            refuse_early(stream, 408, default_refusal(408));
            break;
        }
        if (waited == HeadWait::TooLarge) {
            LOG_WARN(kTarget, "Refused a browser-mode request with an oversized head");
            refuse_early(stream, 431, default_refusal(431));
            break;
        }
        if (waited != HeadWait::Ready) break;

        BodyCheck body = check_request_body(head, limits_.max_body);
        if (body != BodyCheck::Fine) {
            LOG_WARN(kTarget, "Refused a browser-mode request body before reading it");
            if (body == BodyCheck::TooLarge)
                refuse_early(stream, 413, body_too_large(limits_.max_body));
            else
                refuse_early(stream, 400, "Bad request: the Content-Length is not a number");
            break;
        }
        if (!announces_body(head)) stream.add_header_line(head.size(), "Content-Length: 0\r\n");

        bool last = served + 1 == keep_alive_max_count_;
        bool closed = false;
        t_close_after_answer = false;
        bool answered = process_request(stream, last, closed, nullptr);
        if (t_close_after_answer) {
            stream.finish_early(kLinger);
            break;
        }
        if (!answered || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

}  // namespace pelmora::shell
