#pragma once
// The HTTP library's server with the connection handling browser mode needs.
// The library reads a request head with a timeout between two bytes only and
// serves a fixed handful of connections at once, so a few peers that send a
// header line a second, or a few open event streams, stopped every call.
// Here each request head must arrive whole within a short total time, an open
// connection waits only briefly for its next request, a body announced over
// the limit is refused before any of it is read, and workers are started as
// connections need them. A connection made by another local account is
// closed unanswered as it is accepted.
#include <httplib.h>

#include <memory>
#include <string>

#include "shell/server_limits.hpp"

namespace pelmora::shell {

class SocketStream;
class ConnectionWorkers;

class ConnectionServer : public httplib::Server {
public:
    explicit ConnectionServer(const ServerLimits& limits);
    ~ConnectionServer() override;

    // Binds to `host`:`port` (0: any free port) and answers the bound port,
    // or -1.
    int bind(const std::string& host, int port);
    // Ends every wait on an open connection; stop() then returns at once.
    void stop_connections();

private:
    // Runs on the listening thread for each accepted connection.
    bool process_and_close_socket(socket_t sock) override;
    // Runs on a worker: every request of the connection, then closes it.
    void serve(int sock);
    void refuse_early(SocketStream& stream, int status, const std::string& why);

    ServerLimits limits_;
    // Made anew each time the server starts listening.
    std::unique_ptr<ConnectionWorkers> workers_;
    int stop_pipe_[2] = {-1, -1};
};

// The socket of the connection the calling worker serves; -1 outside one.
int serving_socket();

// Ends the connection the calling worker serves once the current answer is
// sent: for a request refused before its body was read, whose unread rest
// would otherwise be taken for the next request.
void close_after_answer();

}  // namespace pelmora::shell
