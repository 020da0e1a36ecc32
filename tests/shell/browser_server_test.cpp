// The browser-mode server over real HTTP on 127.0.0.1: the token, Host and
// Origin refusals (which must leave everything unchanged), malformed bodies,
// the shell's own calls, unknown commands and the event stream.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/reply.hpp"
#include "shell/browser_server.hpp"
#include "support/fixtures.hpp"

namespace pelmora::shell {
namespace {

using test::ScopedEnv;
using test::TempDir;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class BrowserServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShellHooks hooks;
        hooks.open_url = [this](const std::string& url) -> Result<void> {
            std::lock_guard lock(mu_);
            opened_.push_back(url);
            return {};
        };
        server_ = std::make_unique<BrowserServer>(kToken, hooks);
        auto port = server_->start(0);
        ASSERT_TRUE(port.has_value()) << port.error();
        port_ = *port;
    }

    std::string own(const std::string& host = "127.0.0.1") const { return host + ":" + std::to_string(port_); }

    httplib::Result post(const std::string& path, const std::string& body, httplib::Headers headers) {
        httplib::Client client("127.0.0.1", port_);
        return client.Post(path.c_str(), headers, body, "application/json");
    }

    httplib::Result invoke(const std::string& cmd, const std::string& body = "{}") {
        return post("/api/invoke/" + cmd, body, {{kTokenHeader, kToken}});
    }

    static Json body_of(const httplib::Result& r) { return Json::parse(r->body); }

    std::vector<std::string> opened() {
        std::lock_guard lock(mu_);
        return opened_;
    }

    std::unique_ptr<BrowserServer> server_;
    int port_ = 0;
    std::mutex mu_;
    std::vector<std::string> opened_;
};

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

TEST_F(BrowserServerTest, CommandErrorsAreOkFalseWithTheErrorText) {
    auto r = invoke("format_size", R"({"bytes": -1})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    Json body = body_of(r);
    EXPECT_EQ(body["ok"], false);
    EXPECT_TRUE(body["error"].get<std::string>().starts_with("invalid args `bytes` for command `format_size`"))
        << body.dump();
}

TEST_F(BrowserServerTest, UnknownCommandGetsTheShellsError) {
    auto r = invoke("no_such_command");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(body_of(r), (Json{{"ok", false}, {"error", "command no_such_command not found"}}));
}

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
    TempDir home;
    ScopedEnv env("HOME", home.path().string());
    auto switch_file = home / ".config/pelmora/debug_logging";
    const std::string body = R"({"enabled": true})";
    const std::string path = "/api/invoke/set_debug_logging";

    struct Case {
        const char* what;
        httplib::Headers headers;
    };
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
        std::string target = std::string(c.what) == "token in the query only"
                                  ? path + "?token=" + kToken
                                  : path;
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
                   {{kTokenHeader, kToken}, {"Origin", "http://localhost:" + std::to_string(port_)},
                    {"Host", own("localhost")}});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(body_of(ok)["ok"], true) << ok->body;
    EXPECT_TRUE(std::filesystem::exists(switch_file));
}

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
    StreamReader(int port, std::string target) {
        thread_ = std::thread([this, port, target] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(10, 0);
            auto r = client.Get(target.c_str(), [this](const char* data, size_t len) {
                std::lock_guard lock(mu_);
                text_.append(data, len);
                cv_.notify_all();
                return !stop_;
            });
            std::lock_guard lock(mu_);
            status_ = r ? r->status : -1;
            finished_ = true;
            cv_.notify_all();
        });
    }
    ~StreamReader() {
        {
            std::lock_guard lock(mu_);
            stop_ = true;
        }
        if (thread_.joinable()) thread_.join();
    }
    bool wait_for(const std::string& needle) {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, std::chrono::seconds(10),
                            [&] { return text_.find(needle) != std::string::npos || finished_; }) &&
               text_.find(needle) != std::string::npos;
    }
    bool wait_finished() {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return finished_; });
    }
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

TEST_F(BrowserServerTest, EventStreamCarriesEventsByName) {
    StreamReader reader(port_, std::string("/api/events?token=") + kToken);
    ASSERT_TRUE(reader.wait_for(": connected"));
    server_->events()("scan_progress", Json{{"files_scanned", 12}, {"current_path", "/home/a\nb"}});
    server_->events()("show-settings", nullptr);
    EXPECT_TRUE(reader.wait_for("event: scan_progress\ndata: {\"files_scanned\":12,\"current_path\":\"/home/a\\nb\"}\n\n"));
    EXPECT_TRUE(reader.wait_for("event: show-settings\ndata: null\n\n"));
    // Ends the stream, so the reader need not wait for its next heartbeat.
    server_->stop();
}

TEST_F(BrowserServerTest, EventStreamNeedsTheToken) {
    for (std::string target : {"/api/events", "/api/events?token=wrong"}) {
        StreamReader reader(port_, target);
        EXPECT_EQ(reader.wait_status(), 403) << target;
    }
}

TEST_F(BrowserServerTest, StopEndsOpenEventStreams) {
    StreamReader reader(port_, std::string("/api/events?token=") + kToken);
    ASSERT_TRUE(reader.wait_for(": connected"));
    server_->stop();
    EXPECT_TRUE(reader.wait_finished());
}

}  // namespace
}  // namespace pelmora::shell
