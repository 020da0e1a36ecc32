#pragma once
// Browser mode: the interface and the command bridge served on 127.0.0.1.
// Anything on the machine can reach a loopback port, and the bridge deletes
// files, so every API request must carry the per-launch token, and requests
// naming another Host or coming from another Origin are refused (no DNS
// rebinding, no cross-site requests).
//
//   GET  /<asset>                     the embedded interface
//   POST /api/invoke/<command>        JSON args in, {"ok", "value"|"error"} out
//        header X-Pelmora-Token
//   GET  /api/events?token=<token>    server-sent events, one per shell event
//   GET  /api/preview?path=<path>     a picture's bytes (shell/preview_route.hpp)
//        header X-Pelmora-Token
// Every refusal carries a JSON body {"ok": false, "error": "<why>"}.
#include <memory>
#include <string>

#include "app/events.hpp"
#include "base/reply.hpp"
#include "shell/bridge.hpp"
#include "shell/server_limits.hpp"

namespace pelmora::shell {

inline constexpr const char* kTokenHeader = "X-Pelmora-Token";

class BrowserServer {
public:
    // `hooks.open_url` empty: the desktop's default application.
    explicit BrowserServer(std::string token, ShellHooks hooks = {}, ServerLimits limits = {});
    ~BrowserServer();
    BrowserServer(const BrowserServer&) = delete;
    BrowserServer& operator=(const BrowserServer&) = delete;

    // Binds 127.0.0.1:`port` (0: any free port) and serves on a thread of its
    // own; answers the bound port or why binding failed.
    Result<int> start(int port);
    // Blocks until the server stops.
    void wait();
    void stop();

    int port() const;
    const std::string& token() const;
    // "http://127.0.0.1:<port>/#token=<token>"; the fragment never reaches a
    // request line, so the token stays out of proxies and access logs.
    std::string address() const;
    // Sends an event to every open event stream.
    EventSink events();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pelmora::shell
