// The browser-mode server over real HTTP on 127.0.0.1: the token, Host and
// Origin refusals (which must leave everything unchanged), malformed bodies,
// the shell's own calls, unknown commands, picture previews and the event
// stream; then what no peer may do to it: hold it with slow or many
// connections, or with bodies over the limit.
#include "shell/browser_server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/reply.hpp"
#include "cleanup/image_preview.hpp"
#include "raw_connection.hpp"
#include "support/fixtures.hpp"
#include "support/run_as_user.hpp"

namespace pelmora::shell {
namespace {

using test::ScopedEnv;
using test::TempDir;

// A fixed 64-character hex token, the same shape random_token produces, that every request in
// these tests can send.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Starts a server on a free port before each test. Its open_url hook only records URLs, so tests
// can check which ones reached it.
class BrowserServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShellHooks hooks;
        hooks.open_url = [this](const std::string& url) -> Result<void> {
            // The hook runs during request handling while opened() reads from the test thread, so
            // both lock mu_.
            std::lock_guard lock(mu_);
            opened_.push_back(url);
            return {};
        };
        server_ = std::make_unique<BrowserServer>(kToken, hooks);
        // Port 0 lets the system choose a free port. The port returned is the one every client
        // connects to.
        auto port = server_->start(0);
        ASSERT_TRUE(port.has_value()) << port.error();
        port_ = *port;
    }

    // Builds "host:port" for a Host header that names this server.
    std::string own(const std::string& host = "127.0.0.1") const {
        return host + ":" + std::to_string(port_);
    }

    // Uses a fresh client per call, and each test passes its own headers so refusal cases can
    // leave out the token or add foreign ones.
    httplib::Result post(const std::string& path, const std::string& body, httplib::Headers headers) {
        httplib::Client client("127.0.0.1", port_);
        return client.Post(path.c_str(), headers, body, "application/json");
    }

    // Sends a command call the way the page does: the name in the path and the token in its
    // header.
    httplib::Result invoke(const std::string& cmd, const std::string& body = "{}") {
        return post("/api/invoke/" + cmd, body, {{kTokenHeader, kToken}});
    }

    static Json body_of(const httplib::Result& r) { return Json::parse(r->body); }

    // The path travels query-encoded, so spaces, NUL bytes and an empty path reach the server
    // intact.
    static std::string preview_target(const std::string& path) {
        return "/api/preview?path=" + httplib::detail::encode_query_param(path);
    }

    std::vector<std::string> opened() {
        std::lock_guard lock(mu_);
        return opened_;
    }

    std::unique_ptr<BrowserServer> server_;
    int port_ = 0;
    std::mutex mu_;
    std::vector<std::string> opened_;
};

// The printed address carries the token in the URL fragment after "#token=".
TEST_F(BrowserServerTest, PrintsAddressWithPortAndToken) {
    EXPECT_EQ(server_->address(), "http://127.0.0.1:" + std::to_string(port_) + "/#token=" + kToken);
}

TEST_F(BrowserServerTest, AnswersCommandsWithOkAndValue) {
    auto r = invoke("format_size", R"({"bytes": 1500})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    Json body = body_of(r);
    EXPECT_EQ(body["ok"], true);
    EXPECT_TRUE(body["value"].is_string());
}

// A command error still has HTTP status 200. The failure is in the body as ok false with the
// command's error text.
TEST_F(BrowserServerTest, CommandErrorsAreOkFalseWithTheErrorText) {
    auto r = invoke("format_size", R"({"bytes": -1})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    Json body = body_of(r);
    EXPECT_EQ(body["ok"], false);
    EXPECT_TRUE(
        body["error"].get<std::string>().starts_with("invalid args `bytes` for command `format_size`"))
        << body.dump();
}

TEST_F(BrowserServerTest, UnknownCommandGetsTheShellsError) {
    auto r = invoke("no_such_command");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(body_of(r), (Json{{"ok", false}, {"error", "command no_such_command not found"}}));
}

// The server answers the shell's own calls without a window. A name sent percent-encoded (%3A for
// ':' and %7C for '|') is decoded first.
TEST_F(BrowserServerTest, ShellCallsAreAnsweredByTheTransport) {
    auto version = invoke("plugin:app|version");
    ASSERT_TRUE(version);
    EXPECT_EQ(body_of(version), (Json{{"ok", true}, {"value", "1.1.0"}}));

    // Encoded the way some clients send the name.
    auto encoded = invoke("plugin%3Aapp%7Cversion");
    ASSERT_TRUE(encoded);
    EXPECT_EQ(body_of(encoded)["value"], "1.1.0");

    auto drag = invoke("plugin:window|start_dragging");
    ASSERT_TRUE(drag);
    EXPECT_EQ(body_of(drag), (Json{{"ok", true}, {"value", nullptr}}));
}

// Only the https address reaches the hook. Every other address, and a call without "url", is
// refused with an error naming the allowed schemes, so opened() ends with one entry.
TEST_F(BrowserServerTest, OpenerOpensOnlyWebAndMailAddresses) {
    auto web = invoke("plugin:opener|open_url", R"({"url": "https://example.com/help"})");
    ASSERT_TRUE(web);
    EXPECT_EQ(body_of(web), (Json{{"ok", true}, {"value", nullptr}}));

    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "--help"}) {
        auto r = invoke("plugin:opener|open_url", Json{{"url", url}}.dump());
        ASSERT_TRUE(r);
        Json body = body_of(r);
        EXPECT_EQ(body["ok"], false) << url;
        EXPECT_NE(body["error"].get<std::string>().find("only http, https and mailto"), std::string::npos);
    }
    auto missing = invoke("plugin:opener|open_url", "{}");
    ASSERT_TRUE(missing);
    EXPECT_EQ(body_of(missing)["ok"], false);

    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.com/help"});
}

// Each refused request would have switched debug logging on; the switch
// file must not appear.
TEST_F(BrowserServerTest, RefusedRequestsAre403AndChangeNothing) {
    // Each request below would switch on debug logging by creating a file under HOME. Checking
    // that file shows whether a refused request had any effect.
    TempDir home;
    ScopedEnv env("HOME", home.path().string());
    auto switch_file = home / ".config/pelmora/debug_logging";
    const std::string body = R"({"enabled": true})";
    const std::string path = "/api/invoke/set_debug_logging";

    struct Case {
        const char* what;
        httplib::Headers headers;
    };
    // The Host must name this server with its own port, and any Origin must be the page's own. An
    // "Origin: null" from an opaque context is refused too.
    std::vector<Case> cases{
        {"no token", {}},
        {"wrong token", {{kTokenHeader, std::string(kToken).replace(0, 1, "f")}}},
        {"short token", {{kTokenHeader, "0123"}}},
        {"token in the query only", {}},
        {"foreign Host", {{kTokenHeader, kToken}, {"Host", "evil.example:" + std::to_string(port_)}}},
        {"Host with another port", {{kTokenHeader, kToken}, {"Host", "127.0.0.1:1"}}},
        {"foreign Origin", {{kTokenHeader, kToken}, {"Origin", "http://evil.example"}}},
        {"Origin of another local port", {{kTokenHeader, kToken}, {"Origin", "http://127.0.0.1:1"}}},
        {"opaque Origin", {{kTokenHeader, kToken}, {"Origin", "null"}}},
    };
    for (const auto& c : cases) {
        // Only the query-token case changes the target: it moves the token into the query and
        // sends no header, which invoke calls do not accept.
        std::string target =
            std::string(c.what) == "token in the query only" ? path + "?token=" + kToken : path;
        auto r = post(target, body, c.headers);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, 403) << c.what;
        Json answer = body_of(r);
        EXPECT_EQ(answer["ok"], false) << c.what;
        EXPECT_TRUE(answer["error"].get<std::string>().starts_with("Forbidden")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(switch_file)) << c.what;
    }

    // The same request with the token, from the page's own origin, works.
    auto ok = post(path, body,
                   {{kTokenHeader, kToken},
                    {"Origin", "http://localhost:" + std::to_string(port_)},
                    {"Host", own("localhost")}});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(body_of(ok)["ok"], true) << ok->body;
    EXPECT_TRUE(std::filesystem::exists(switch_file));
}

// Truncated JSON, form text, an array and a bare true are all refused with 400 before the command
// runs, so the switch file never appears.
TEST_F(BrowserServerTest, MalformedBodiesAre400AndChangeNothing) {
    TempDir home;
    ScopedEnv env("HOME", home.path().string());
    for (const char* body : {R"({"enabled": true)", "enabled=true", R"([{"enabled": true}])", "true"}) {
        auto r = invoke("set_debug_logging", body);
        ASSERT_TRUE(r) << body;
        EXPECT_EQ(r->status, 400) << body;
        EXPECT_EQ(body_of(r)["ok"], false) << body;
    }
    EXPECT_FALSE(std::filesystem::exists(home / ".config/pelmora/debug_logging"));
}

// The preview route must send the file as stored. It must not compress it, though the client
// offers br, gzip and deflate, and it must not be cached.
TEST_F(BrowserServerTest, PreviewSendsAPicturesBytesAsTheyAre) {
    TempDir tmp;
    // A PNG header followed by 300 KiB of random bytes, so any re-encoding or compression would
    // change the body.
    const std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + test::random_bytes(300 * 1024, 7);
    test::write_text(tmp / "beach.png", bytes);
    httplib::Client client("127.0.0.1", port_);
    auto r = client.Get(preview_target((tmp / "beach.png").string()).c_str(),
                        {{kTokenHeader, kToken}, {"Accept-Encoding", "br, gzip, deflate"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(r->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
    EXPECT_TRUE(r->body == bytes) << "the picture arrived altered (" << r->body.size() << " bytes)";

    // An empty file is still a 200 with Content-Length 0, not a refusal.
    test::write_text(tmp / "empty.png", "");
    auto empty = client.Get(preview_target((tmp / "empty.png").string()).c_str(), {{kTokenHeader, kToken}});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_EQ(empty->get_header_value("Content-Length"), "0");
    EXPECT_EQ(empty->body, "");
}

// The route answers what the command would, with the command's own words,
// for every file the command refuses.
TEST_F(BrowserServerTest, PreviewRefusesWhatTheCommandRefuses) {
    // Every refused path gets 404 with the same JSON body that read_image_base64 returns for it. A
    // request with no path at all is 400.
    TempDir tmp;
    test::write_text(tmp / "real.png", "picture");
    // A FIFO is used because opening one for reading waits for a writer, which a preview must
    // never do.
    ASSERT_EQ(::mkfifo((tmp / "pipe.png").c_str(), 0600), 0);
    test::write_text(tmp / "huge.png", "");
    // resize_file makes the file one byte past the cap without writing its contents.
    std::filesystem::resize_file(tmp / "huge.png", cleanup::kMaxPreviewBytes + 1);
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"missing file", (tmp / "gone.png").string()},
        {"past the size cap", (tmp / "huge.png").string()},
        {"a file the kernel makes up", "/proc/self/status"},
        {"folder", tmp.path().string()},
        {"fifo", (tmp / "pipe.png").string()},
        {"path with a NUL", (tmp / "real.png").string() + std::string(1, '\0') + ".txt"},
        {"empty path", ""},
    };
    httplib::Client client("127.0.0.1", port_);
    for (const auto& c : cases) {
        auto r = client.Get(preview_target(c.path).c_str(), {{kTokenHeader, kToken}});
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, 404) << c.what;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << c.what;
        auto command = invoke("read_image_base64", Json{{"path", c.path}}.dump());
        ASSERT_TRUE(command) << c.what;
        Json expected = body_of(command);
        ASSERT_EQ(expected["ok"], false) << c.what;
        EXPECT_EQ(body_of(r), expected) << c.what;
    }
    // A preview with no "path" query parameter is a bad request (400), not a missing file.
    auto unnamed = client.Get("/api/preview", {{kTokenHeader, kToken}});
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->status, 400);
    EXPECT_EQ(body_of(unnamed)["ok"], false);
}

// The preview needs the token header, this server's Host and no foreign Origin. The query token
// that event streams accept is refused here, and a 403 body must not leak the picture.
TEST_F(BrowserServerTest, PreviewNeedsWhatEveryCallNeeds) {
    TempDir tmp;
    test::write_text(tmp / "secret.png", "private picture");
    const std::string target = preview_target((tmp / "secret.png").string());
    struct Case {
        const char* what;
        std::string target;
        httplib::Headers headers;
    };
    const Case cases[] = {
        {"no token", target, {}},
        {"wrong token", target, {{kTokenHeader, std::string(kToken).replace(0, 1, "f")}}},
        // An <img> cannot send a header; a page elsewhere must not get the
        // picture through one either.
        {"token in the query only", target + "&token=" + kToken, {}},
        {"foreign Host", target, {{kTokenHeader, kToken}, {"Host", "evil.example:" + std::to_string(port_)}}},
        {"foreign Origin", target, {{kTokenHeader, kToken}, {"Origin", "http://evil.example"}}},
    };
    httplib::Client client("127.0.0.1", port_);
    for (const auto& c : cases) {
        auto r = client.Get(c.target.c_str(), c.headers);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, 403) << c.what;
        EXPECT_EQ(r->body.find("private picture"), std::string::npos) << c.what;
    }
    // With only the token header, the same target is served, so the refusals above came from the
    // checks and not from the file.
    auto allowed = client.Get(target.c_str(), {{kTokenHeader, kToken}});
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->body, "private picture");
}

// The page itself is served without a token, but a foreign Host is refused even here.
TEST_F(BrowserServerTest, ServesTheEmbeddedInterface) {
    httplib::Client client("127.0.0.1", port_);
    auto index = client.Get("/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200);
    EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(index->body.find("<html"), std::string::npos);

    auto missing = client.Get("/assets/no-such-file.js");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    auto foreign = client.Get("/", {{"Host", "evil.example:" + std::to_string(port_)}});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);
}

// Reads one event stream on a thread of its own and collects what arrives.
class StreamReader {
public:
    // The thread streams one GET. Each chunk is appended under mu_ and wakes the waiters. When Get
    // returns, the thread records the status (-1 if there was no response) and marks the reader
    // finished.
    StreamReader(int port, std::string target) {
        thread_ = std::thread([this, port, target] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(10, 0);
            auto r = client.Get(target.c_str(), [this](const char* data, size_t len) {
                std::lock_guard lock(mu_);
                text_.append(data, len);
                cv_.notify_all();
                // Returning false makes httplib cancel the request, so setting stop_ ends the read
                // at the next chunk to arrive.
                return !stop_;
            });
            std::lock_guard lock(mu_);
            status_ = r ? r->status : -1;
            finished_ = true;
            cv_.notify_all();
        });
    }
    // The join waits until the next chunk, the end of the stream or the 10-second read timeout.
    // This is why tests stop the server before a reader goes out of scope.
    ~StreamReader() {
        {
            std::lock_guard lock(mu_);
            stop_ = true;
        }
        if (thread_.joinable()) thread_.join();
    }
    // True only if the text has arrived. The wait ends early if the stream finished first, and
    // gives up after 10 seconds.
    bool wait_for(const std::string& needle) {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] {
            return text_.find(needle) != std::string::npos || finished_;
        }) && text_.find(needle) != std::string::npos;
    }
    bool wait_finished() {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return finished_; });
    }
    // Returns 0 if the stream has not finished within 10 seconds, since status_ is still at its
    // initial value.
    int wait_status() {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, std::chrono::seconds(10), [&] { return finished_; });
        return status_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::string text_;
    bool stop_ = false;
    bool finished_ = false;
    int status_ = 0;
    std::thread thread_;
};

// The stream takes its token in the query. The newline inside current_path is escaped as \n, so
// each event's data stays on one line.
TEST_F(BrowserServerTest, EventStreamCarriesEventsByName) {
    StreamReader reader(port_, std::string("/api/events?token=") + kToken);
    ASSERT_TRUE(reader.wait_for(": connected"));
    server_->events()("scan_progress", Json{{"files_scanned", 12}, {"current_path", "/home/a\nb"}});
    server_->events()("show-settings", nullptr);
    EXPECT_TRUE(reader.wait_for(
        "event: scan_progress\ndata: {\"files_scanned\":12,\"current_path\":\"/home/a\\nb\"}\n\n"));
    EXPECT_TRUE(reader.wait_for("event: show-settings\ndata: null\n\n"));
    // Ends the stream, so the reader need not wait for its next heartbeat.
    server_->stop();
}

TEST_F(BrowserServerTest, EventStreamNeedsTheToken) {
    // A missing or wrong query token ends the stream request with 403.
    for (std::string target : {"/api/events", "/api/events?token=wrong"}) {
        StreamReader reader(port_, target);
        EXPECT_EQ(reader.wait_status(), 403) << target;
    }
}

// stop() must end streams that are still open, so the reader's request finishes within its
// 10-second wait.
TEST_F(BrowserServerTest, StopEndsOpenEventStreams) {
    StreamReader reader(port_, std::string("/api/events?token=") + kToken);
    ASSERT_TRUE(reader.wait_for(": connected"));
    server_->stop();
    EXPECT_TRUE(reader.wait_finished());
}

// The server under limits a test chooses, spoken to over plain connections.
class ServerLimitsTest : public ::testing::Test {
protected:
    using Raw = test::RawConnection;

    // Starts a server with the given limits and stores them in limits_. Tests that pass none can
    // still read the default values, such as max_body.
    void start(ServerLimits limits = {}) {
        limits_ = limits;
        server_ = std::make_unique<BrowserServer>(kToken, ShellHooks{}, limits);
        auto port = server_->start(0);
        ASSERT_TRUE(port.has_value()) << port.error();
        port_ = *port;
    }

    // A request head from the page itself (its Host and the token), without
    // the blank line that ends it.
    std::string head_start(const std::string& method, const std::string& target) const {
        return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n" +
               kTokenHeader + ": " + kToken + "\r\n";
    }
    // A complete POST whose Content-Length equals the body's byte count, so it can be sent back to
    // back with others on one connection.
    std::string call(const std::string& body = R"({"bytes": 1500})") const {
        return head_start("POST", "/api/invoke/format_size") +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    // A GET has no body, so the blank line alone ends the request.
    std::string events_request() const {
        return head_start("GET", std::string("/api/events?token=") + kToken) + "\r\n";
    }

    // Opens one event stream and reads until the ": connected" line. Failures are recorded as
    // EXPECT failures, so callers check HasFailure afterwards.
    std::unique_ptr<Raw> open_stream() {
        auto stream = std::make_unique<Raw>(port_);
        EXPECT_TRUE(stream->send(events_request()));
        auto answer = stream->read_answer();
        EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->head : "no answer");
        EXPECT_TRUE(stream->read_until(": connected"));
        return stream;
    }

    struct RequestCase {
        const char* what;
        std::string request;
        int status;
    };

    // Sends `request` on `conn` and reads the answer to it.
    static std::optional<test::RawAnswer> exchange(Raw& conn, const std::string& request) {
        if (!conn.send(request)) return std::nullopt;
        return conn.read_answer();
    }

    // The body is parsed without exceptions, so a body that is not JSON fails the is_object check
    // instead of throwing. Every refusal must give ok false and a non-empty error.
    static void expect_json_refusal(const test::RawAnswer& answer, int status, const std::string& what) {
        EXPECT_EQ(answer.status, status) << what << "\n" << answer.head;
        EXPECT_NE(answer.head.find("Content-Type: application/json"), std::string::npos) << what;
        Json body = Json::parse(answer.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << what << ": " << answer.body;
        EXPECT_EQ(body["ok"], false) << what;
        EXPECT_FALSE(body["error"].get<std::string>().empty()) << what;
    }

    // The server's ends of connections to it: they live in this process.
    std::vector<int> server_ends() const {
        // Both ends of each test connection live in this process. A socket counts only if its
        // local port is the server's and it has a peer: the listener has no peer, and the client
        // ends have other local ports.
        std::vector<int> ends;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            // Non-numeric names give fd 0, and the iterator's own directory descriptor is not a
            // socket, so both fail the checks below.
            int fd = std::atoi(entry.path().filename().c_str());
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
            sockaddr_in local{}, peer{};
            socklen_t len = sizeof local;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 ||
                local.sin_family != AF_INET)
                continue;
            len = sizeof peer;
            if (ntohs(local.sin_port) == port_ &&
                ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0)
                ends.push_back(fd);
        }
        return ends;
    }

    ServerLimits limits_;
    std::unique_ptr<BrowserServer> server_;
    int port_ = 0;
};

// Sends one line of a request head to each connection every 200 ms, the way a
// slow peer holds a server that reads heads without a total deadline.
class Dripper {
public:
    // Every 200 ms, sends `line` to every connection until destroyed. The destructor sets stop_
    // and joins, so at most one more round is sent after that.
    explicit Dripper(std::vector<test::RawConnection*> to, std::string line)
        : thread_([this, to, line] {
              while (!stop_.load()) {
                  for (auto* c : to) c->send(line);
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
              }
          }) {}
    ~Dripper() {
        stop_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// After one kept-alive call there is exactly one server-side socket, and TCP_NODELAY must be set
// on it.
TEST_F(ServerLimitsTest, ServedConnectionsSendWithoutDelay) {
    start();
    Raw conn(port_);
    ASSERT_TRUE(conn.send(call()));
    auto answer = conn.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // The connection stays open for the next request; its server end must
    // not hold back small answers waiting for acknowledgements.
    auto ends = server_ends();
    ASSERT_EQ(ends.size(), 1u);
    int on = 0;
    socklen_t len = sizeof on;
    ASSERT_EQ(::getsockopt(ends[0], IPPROTO_TCP, TCP_NODELAY, &on, &len), 0);
    EXPECT_EQ(on, 1);
}

// A request without a Content-Length or a chunked body has no body; the
// server must not wait for one until the peer closes (the peer is waiting
// for the answer), nor take the next request for it.
TEST_F(ServerLimitsTest, APostWithoutALengthHasAnEmptyBody) {
    // The bare POST alone must be answered. Sent again with a full call right behind it, both must
    // be answered, which shows the second request was not read as the first one's body.
    start();
    const std::string bare = head_start("POST", "/api/invoke/is_debug_logging_enabled") + "\r\n";
    Raw conn(port_);
    ASSERT_TRUE(conn.send(bare));
    auto alone = conn.read_answer();
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->status, 200) << alone->body;
    EXPECT_EQ(Json::parse(alone->body)["ok"], true) << alone->body;

    ASSERT_TRUE(conn.send(bare + call()));
    for (const char* which : {"the bare request", "the request behind it"}) {
        auto answer = conn.read_answer();
        ASSERT_TRUE(answer) << which;
        EXPECT_EQ(answer->status, 200) << which << ": " << answer->body;
        EXPECT_EQ(Json::parse(answer->body)["ok"], true) << which << ": " << answer->body;
    }
}

// Another local account reaches the loopback port too. Its connections are
// closed without a byte of answer, even with the right token, while the
// running account's own are served.
TEST_F(ServerLimitsTest, ConnectionsOfAnotherAccountAreClosedUnanswered) {
    // Connecting as another account needs root, so the test is skipped otherwise. run_as_user runs
    // the lambda under each uid and returns what it saw.
    if (!test::running_as_root()) GTEST_SKIP() << "needs root to connect as another account";
    start();
    for (unsigned uid : {54321u, 65534u}) {
        auto seen = test::run_as_user(uid, [&] {
            Raw conn(port_);
            if (!conn.connected()) return std::string("could not connect");
            conn.send(call());
            bool closed = conn.wait_closed();
            return std::string(closed ? "closed" : "still open") + ", received: " + conn.received();
        });
        ASSERT_TRUE(seen.has_value()) << "could not switch to " << uid;
        // The connection closed, and nothing was received, not even a status line.
        EXPECT_EQ(*seen, "closed, received: ") << uid;
    }
    Raw own(port_);
    ASSERT_TRUE(own.send(call()));
    auto answer = own.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

// Two calls in one send are both answered in order. Fifty more sequential calls on the same
// connection all succeed, and one server-side socket means the connection was reused throughout.
TEST_F(ServerLimitsTest, KeptAliveAndPipelinedRequestsAreAllAnswered) {
    start();
    Raw conn(port_);
    ASSERT_TRUE(conn.send(call(R"({"bytes": 1})") + call(R"({"bytes": 2048})")));
    for (int i = 0; i < 2; ++i) {
        auto answer = conn.read_answer();
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(Json::parse(answer->body)["ok"], true) << answer->body;
    }
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(conn.send(call()));
        auto answer = conn.read_answer();
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->status, 200);
    }
    EXPECT_EQ(server_ends().size(), 1u);
}

// Functional, not timed: with the old fixed workers the streams past the
// 32nd, and every call after them, were never answered.
TEST_F(ServerLimitsTest, SlowPeersAndManyEventStreamsLeaveCallsAnswered) {
    ServerLimits limits;
    // Long deadlines keep every slow peer connected for the whole test.
    limits.head_time = std::chrono::minutes(10);
    limits.idle_time = std::chrono::minutes(10);
    start(limits);

    // Sixty-four connections each send only a request line. The Dripper then adds a header line
    // every 200 ms, so no head ever ends.
    std::vector<std::unique_ptr<Raw>> slow;
    std::vector<Raw*> dripping;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<Raw>(port_));
        ASSERT_TRUE(slow.back()->send("POST /api/invoke/format_size HTTP/1.1\r\n"));
        dripping.push_back(slow.back().get());
    }
    Dripper dripper(dripping, "X-Slow: 1\r\n");

    std::vector<std::unique_ptr<Raw>> streams;
    // Fills every stream slot, so the next stream request must be refused with 503 as JSON.
    for (size_t i = 0; i < limits.max_event_streams; ++i) {
        streams.push_back(open_stream());
        ASSERT_FALSE(HasFailure()) << "stream " << i;
    }
    Raw one_too_many(port_);
    ASSERT_TRUE(one_too_many.send(events_request()));
    auto refused = one_too_many.read_answer();
    ASSERT_TRUE(refused);
    expect_json_refusal(*refused, 503, "stream past the cap");

    httplib::Client client("127.0.0.1", port_);
    client.set_keep_alive(true);
    client.set_read_timeout(60, 0);
    // With the slow peers and full streams in place, twenty kept-alive calls and a fresh page load
    // must still be served.
    for (int i = 0; i < 20; ++i) {
        auto r = client.Post("/api/invoke/format_size", {{kTokenHeader, kToken}}, R"({"bytes": 1500})",
                             "application/json");
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(Json::parse(r->body)["ok"], true);
    }
    httplib::Client fresh("127.0.0.1", port_);
    fresh.set_read_timeout(60, 0);
    auto page = fresh.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);

    // The event reaches every open stream, which proves the streams past the slow peers were not
    // starved.
    server_->events()("scan_progress", Json{{"files_scanned", 7}});
    for (auto& s : streams) EXPECT_TRUE(s->read_until("event: scan_progress\ndata: {\"files_scanned\":7}"));
    // Every slow peer is still connected and unanswered.
    for (auto& s : slow) EXPECT_FALSE(s->readable_now());
}

// With a cap of 2, the third stream is refused with "at most 2". Closing the first must then free
// its slot for a new stream.
TEST_F(ServerLimitsTest, StreamsPastTheCapGet503AndAClosedStreamFreesItsSlotAtOnce) {
    ServerLimits limits;
    limits.max_event_streams = 2;
    // Far beyond the test's patience: a slot freed only at the next
    // heartbeat would never be seen free.
    limits.heartbeat = std::chrono::hours(1);
    start(limits);

    auto first = open_stream();
    auto second = open_stream();
    ASSERT_FALSE(HasFailure());
    Raw third(port_);
    ASSERT_TRUE(third.send(events_request()));
    auto refused = third.read_answer();
    ASSERT_TRUE(refused);
    expect_json_refusal(*refused, 503, "third stream");
    EXPECT_NE(refused->body.find("at most 2"), std::string::npos) << refused->body;

    first->close();
    // The server notices the closed tab on its own; a new stream may race
    // that by a moment, so a refusal is retried.
    std::unique_ptr<Raw> replacement;
    // This allows up to 200 attempts 50 ms apart, about 10 seconds, far less than the one-hour
    // heartbeat.
    for (int attempt = 0; attempt < 200 && !replacement; ++attempt) {
        auto candidate = std::make_unique<Raw>(port_);
        ASSERT_TRUE(candidate->send(events_request()));
        auto answer = candidate->read_answer();
        ASSERT_TRUE(answer);
        if (answer->status == 200)
            replacement = std::move(candidate);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(replacement) << "the closed stream's slot was never freed";
    EXPECT_TRUE(replacement->read_until(": connected"));

    // The event reaches both the surviving stream and the replacement, so both are live.
    server_->events()("show-settings", nullptr);
    EXPECT_TRUE(second->read_until("event: show-settings"));
    EXPECT_TRUE(replacement->read_until("event: show-settings"));
}

// One-second limits keep this test short. Both deadlines are set so that only the head's total
// time can end the slow case.
TEST_F(ServerLimitsTest, AHeadMustArriveWholeWithinItsTime) {
    ServerLimits limits;
    limits.head_time = std::chrono::seconds(1);
    limits.idle_time = std::chrono::seconds(1);
    start(limits);

    // A byte every 200 ms never lets a wait between two bytes run out; the
    // head's total time does.
    Raw slow(port_);
    ASSERT_TRUE(slow.send(head_start("GET", "/")));
    {
        Dripper dripper({&slow}, "X");
        auto answer = slow.read_answer();
        ASSERT_TRUE(answer) << "a slow head was never cut off";
        // The slow head gets a 408 JSON refusal, and then the connection is closed.
        expect_json_refusal(*answer, 408, "slow head");
    }
    EXPECT_TRUE(slow.wait_closed());

    // A connection that never sends is closed without an answer.
    Raw silent(port_);
    // Nothing is sent, so one of the one-second limits closes the connection with no bytes at all.
    EXPECT_TRUE(silent.wait_closed());
    EXPECT_EQ(silent.received(), "");
}

// Each case uses its own connection and must get a JSON refusal with the listed status.
TEST_F(ServerLimitsTest, EveryRefusalCarriesAJsonBody) {
    start();
    const std::string big_head =
        head_start("GET", "/") + "X-Padding: " + std::string(40 * 1024, 'p') + "\r\n\r\n";
    // One byte past the default max_body must be refused from the head alone.
    const std::string over = std::to_string(limits_.max_body + 1);
    // A 9000-character target gives 414, and a 40 KiB header gives 431. A length of 23 digits is
    // more than 2^64 - 1 (about 1.8e19) and gives 413, not 400. "1x" is not a number and gives
    // 400.
    const RequestCase cases[] = {
        {"missing asset", head_start("GET", "/assets/no-such-file.js") + "\r\n", 404},
        {"unknown API path", head_start("GET", "/api/nothing") + "\r\n", 404},
        {"method without a route", head_start("DELETE", "/api/invoke/format_size") + "\r\n", 404},
        {"no request line", "GARBAGE\r\n\r\n", 400},
        {"target too long", head_start("GET", "/" + std::string(9000, 'a')) + "\r\n", 414},
        {"no token",
         "POST /api/invoke/format_size HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
             "\r\nContent-Length: 2\r\n\r\n{}",
         403},
        {"event stream without token",
         "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n", 403},
        {"foreign Host", "GET / HTTP/1.1\r\nHost: evil.example\r\n\r\n", 403},
        {"malformed body", call(R"({"bytes": )"), 400},
        {"head too large", big_head, 431},
        // Refused from the head alone: none of the body is sent.
        {"body over the limit",
         head_start("POST", "/api/invoke/format_size") + "Content-Length: " + over + "\r\n\r\n", 413},
        {"body length beyond 64 bits",
         head_start("POST", "/api/invoke/format_size") + "Content-Length: 99999999999999999999999\r\n\r\n",
         413},
        {"length not a number", head_start("POST", "/api/invoke/format_size") + "Content-Length: 1x\r\n\r\n",
         400},
    };
    for (const auto& c : cases) {
        Raw conn(port_);
        auto answer = exchange(conn, c.request);
        ASSERT_TRUE(answer) << c.what;
        expect_json_refusal(*answer, c.status, c.what);
    }
}

// Splits body into chunks of at most `piece` bytes, each written as its hex size, CRLF, data,
// CRLF, then ends with the zero chunk. For example, 250 bytes with piece 100 give sizes 64, 64 and
// 32 in hex, then 0.
std::string chunked(const std::string& body, size_t piece) {
    std::string out;
    for (size_t at = 0; at < body.size(); at += piece) {
        std::string part = body.substr(at, piece);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Each case uses a fresh connection. Over-limit bodies must get 413 naming the limit, and the
// connection must then close.
TEST_F(ServerLimitsTest, BodiesOverTheLimitAre413WhetherAnnouncedOrChunked) {
    ServerLimits limits;
    limits.max_body = 1024 * 1024;
    start(limits);
    // The wrapper adds 23 characters. With max_body 1048576, `fits` is 1048576 - 100 + 23 =
    // 1048499 bytes, under the limit. `over` is 1048576 + 23 = 1048599 bytes, past it.
    const std::string fits = R"({"bytes": 1, "pad": ")" + std::string(limits.max_body - 100, 'x') + "\"}";
    const std::string over = R"({"bytes": 1, "pad": ")" + std::string(limits.max_body, 'x') + "\"}";
    const std::string post = head_start("POST", "/api/invoke/format_size");
    const RequestCase cases[] = {
        {"length within the limit",
         post + "Content-Length: " + std::to_string(fits.size()) + "\r\n\r\n" + fits, 200},
        {"chunked within the limit", post + "Transfer-Encoding: chunked\r\n\r\n" + chunked(fits, 100000),
         200},
        // The whole body is sent, as a client that does not read before it
        // has sent would: the answer must still reach it.
        {"length over the limit", post + "Content-Length: " + std::to_string(over.size()) + "\r\n\r\n" + over,
         413},
        {"chunked over the limit", post + "Transfer-Encoding: chunked\r\n\r\n" + chunked(over, 100000), 413},
    };
    for (const auto& c : cases) {
        Raw conn(port_);
        auto answer = exchange(conn, c.request);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
        Json body = Json::parse(answer->body);
        EXPECT_EQ(body["ok"], c.status == 200) << c.what << ": " << answer->body;
        if (c.status == 413) {
            EXPECT_NE(body["error"].get<std::string>().find(std::to_string(limits.max_body)),
                      std::string::npos);
            // The unread rest of the body ends the connection.
            EXPECT_TRUE(conn.wait_closed()) << c.what;
        }
    }
}

// A body that reads like a request must never be answered as one, however
// its request was refused.
TEST_F(ServerLimitsTest, TheBodyOfARefusedRequestIsNeverTakenForARequest) {
    // The body of every refused request is itself a complete request for /api/nothing, which would
    // be answered with 404. After each refusal the connection must close, with no "404" received.
    start();
    const std::string smuggled = "GET /api/nothing HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                                 "\r\n" + kTokenHeader + ": " + kToken + "\r\n\r\n";
    const std::string own_host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    const RequestCase cases[] = {
        {"no token",
         "POST /api/invoke/format_size HTTP/1.1\r\n" + own_host +
             "Content-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
         403},
        {"no token, chunked",
         "POST /api/invoke/format_size HTTP/1.1\r\n" + own_host + "Transfer-Encoding: chunked\r\n\r\n" +
             chunked(smuggled, 10),
         403},
        {"foreign Origin",
         head_start("POST", "/api/invoke/format_size") + "Origin: http://evil.example\r\n" +
             "Content-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
         403},
        {"form upload",
         head_start("POST", "/api/invoke/format_size") +
             "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
             std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
         400},
    };
    for (const auto& c : cases) {
        Raw conn(port_);
        auto answer = exchange(conn, c.request);
        ASSERT_TRUE(answer) << c.what;
        expect_json_refusal(*answer, c.status, c.what);
        EXPECT_TRUE(conn.wait_closed()) << c.what;
        EXPECT_EQ(conn.received().find("404"), std::string::npos) << c.what << ": the body was answered";
    }
}

// The paths of a 200,000-file cleanup make a body of about 50 MB.
TEST_F(ServerLimitsTest, BodiesOfFiftyMegabytesAreRead) {
    // The read and write timeouts are raised to 120 seconds so the 50 MB transfer is not cut off
    // by the client.
    start();
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(120, 0);
    client.set_write_timeout(120, 0);
    // Fifty million padding characters inside an otherwise valid format_size call. The command
    // must still succeed.
    auto body = R"({"bytes": 1500, "pad": ")" + std::string(50'000'000, 'x') + "\"}";
    auto r = client.Post("/api/invoke/format_size", {{kTokenHeader, kToken}}, body, "application/json");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(Json::parse(r->body)["ok"], true) << r->body.substr(0, 200);
}

}  // namespace
}  // namespace pelmora::shell
