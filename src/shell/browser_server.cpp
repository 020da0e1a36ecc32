#include "shell/browser_server.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "app/command_thread.hpp"
#include "base/json_text.hpp"
#include "base/json_write.hpp"
#include "logging/log.hpp"
#include "shell/assets.hpp"
#include "shell/connection_server.hpp"
#include "shell/event_hub.hpp"
#include "shell/http_errors.hpp"
#include "shell/log_target.hpp"
#include "shell/preview_route.hpp"
#include "shell/token.hpp"

namespace pelmora::shell {
namespace {

constexpr const char* kHost = "127.0.0.1";
// Lowercases ASCII only, so header comparisons ignore letter case; other bytes are left as they
// are.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void answer_json(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(json_text(body), "application/json");
}

// For a request whose body is left unread: the connection ends after the
// answer, so the rest of the body is never taken for a request.
void refuse_and_close(httplib::Response& res, int status, const std::string& why) {
    refuse(res, status, why);
    res.set_header("Connection", "close");
    close_after_answer();
}

// The server listens on loopback only, where bytes move faster than any
// encoder makes them: the library's brotli took 16 s over an 8 MB image
// preview that goes across uncompressed in 0.2 s, and gzip still doubled it.
// Hiding what the browser accepts keeps the library from compressing at all.
// The request is the library's own mutable object, seen here through const.
void send_uncompressed(const httplib::Request& req) {
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
}

// Gives {"ok":true,"value":...} or {"ok":false,"error":"..."}. invoke sends either one with status
// 200.
Json reply_body(const Reply& reply) {
    if (reply) return Json{{"ok", true}, {"value", *reply}};
    return Json{{"ok", false}, {"error", reply.error()}};
}

}  // namespace

struct BrowserServer::Impl {
    explicit Impl(const ServerLimits& limits) : limits(limits), server(limits) {}

    ServerLimits limits;
    std::string token;
    ShellHooks hooks;
    int port = 0;
    ConnectionServer server;
    std::thread listener;
    std::shared_ptr<EventHub> hub = std::make_shared<EventHub>();
    CommandThread commands;

    bool host_allowed(const httplib::Request& req) const {
        std::string host = lower(req.get_header_value("Host"));
        std::string suffix = ":" + std::to_string(port);
        return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
    }

    // Requests from the page itself carry no Origin or the server's own;
    // any other page's request is refused.
    bool origin_allowed(const httplib::Request& req) const {
        if (!req.has_header("Origin")) return true;
        std::string origin = lower(req.get_header_value("Origin"));
        std::string suffix = ":" + std::to_string(port);
        return origin == "http://127.0.0.1" + suffix || origin == "http://localhost" + suffix;
    }

    httplib::Server::HandlerResponse guard(const httplib::Request& req, httplib::Response& res) const {
        if (!host_allowed(req)) {
            LOG_WARN(kTarget, "Refused a browser-mode request for another host");
            refuse_and_close(res, 403, "Forbidden: the Host header must name this server");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!origin_allowed(req)) {
            LOG_WARN(kTarget, "Refused a browser-mode request from another origin");
            refuse_and_close(res, 403, "Forbidden: requests from other origins are not accepted");
            return httplib::Server::HandlerResponse::Handled;
        }
        // /api/events takes the token as a query parameter, since a browser EventSource cannot set
        // headers. Every other /api/ path needs it in the token header.
        if (req.path.starts_with("/api/")) {
            std::string given =
                req.path == "/api/events" ? req.get_param_value("token") : req.get_header_value(kTokenHeader);
            if (!tokens_equal(given, token)) {
                LOG_WARN(kTarget, "Refused a browser-mode request without the right token");
                refuse_and_close(res, 403, "Forbidden: missing or wrong access token");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        // Unhandled lets routing go on to the route handlers.
        return httplib::Server::HandlerResponse::Unhandled;
    }

    // The callback captures the hub's shared pointer, so the hub stays alive as long as any copy
    // of the sink.
    CallContext context() {
        return CallContext{
            [hub = hub](const std::string& name, const Json& payload) { hub->publish(name, payload); }};
    }

    // The body is read here, against the limit: a chunked body announces no
    // length that could be checked before.
    std::optional<std::string> read_body(const httplib::Request& req, const httplib::ContentReader& read,
                                         httplib::Response& res) const {
        if (req.is_multipart_form_data()) {
            refuse_and_close(res, 400, "Malformed body: the arguments must be one JSON object");
            return std::nullopt;
        }
        std::string body;
        bool over = false;
        bool whole = read([&](const char* data, size_t size) {
            // Written as a subtraction so a huge chunk size cannot overflow a sum. body never
            // grows past max_body, so the subtraction stays non-negative. With max_body 1000 and
            // 900 bytes read, a 200-byte chunk is over; returning false stops the reading.
            over = size > limits.max_body - body.size();
            if (!over) body.append(data, size);
            return !over;
        });
        if (over)
            refuse_and_close(res, 413, body_too_large(limits.max_body));
        else if (!whole)
            refuse_and_close(res, 400, "Bad request: the body could not be read");
        if (over || !whole) return std::nullopt;
        return body;
    }

    void invoke(const httplib::Request& req, const httplib::ContentReader& read, httplib::Response& res) {
        // The regex group after /api/invoke/ is the command name.
        std::string cmd = req.matches[1];
        auto body = read_body(req, read, res);
        if (!body) return;
        Json args = Json::object();
        // An empty body means no arguments, an empty object.
        if (!body->empty()) {
            auto parsed = parse_outside_json(*body);
            if (!parsed) {
                // Plain refuse without closing, because the body has been read in full here.
                refuse(res, 400,
                       "Malformed JSON body (" + parsed.error() + "): the arguments must be one JSON object");
                return;
            }
            args = std::move(*parsed);
            if (!args.is_object()) {
                refuse(res, 400, "Malformed body: the arguments must be one JSON object");
                return;
            }
        }
        LOG_DEBUG(kTarget, "Browser-mode call", {"command", cmd});
        // The promise carries the reply from the responder to this handler thread, which waits on
        // future.get(). The responder may be called later and from another thread.
        auto answer = std::make_shared<std::promise<Reply>>();
        auto future = answer->get_future();
        dispatch_call(
            cmd, args, context(), hooks, [answer](Reply r) { answer->set_value(std::move(r)); },
            [this](std::function<void()> job) { commands.post(std::move(job)); });
        // A failed command still gets status 200; the failure is in the body's "ok" and "error".
        answer_json(res, 200, reply_body(future.get()));
    }

    void events(httplib::Response& res) {
        // subscribe answers null once max_event_streams streams are open.
        auto stream = hub->subscribe(limits.max_event_streams);
        if (!stream) {
            LOG_WARN(kTarget, "Refused a browser-mode event stream: too many are open",
                     {"limit", limits.max_event_streams});
            refuse(res, 503,
                   "Too many event streams are open (at most " + std::to_string(limits.max_event_streams) +
                       "): close other Pelmora tabs and reload");
            return;
        }
        res.set_header("Cache-Control", "no-store");
        res.set_chunked_content_provider(
            "text/event-stream",
            [stream, peer = serving_socket(), heartbeat = limits.heartbeat, sent_hello = false](
                size_t, httplib::DataSink& sink) mutable {
                // The first call sends only an SSE comment, so the browser sees the stream open
                // before any event arrives.
                if (!sent_hello) {
                    sent_hello = true;
                    static constexpr std::string_view kHello = ": connected\n\n";
                    return sink.write(kHello.data(), kHello.size());
                }
                // Waits up to `heartbeat` for a block. On a timeout an open stream gets a
                // keep-alive comment, and a closed stream ends the response by returning false.
                if (auto block = stream->next(heartbeat, peer))
                    return sink.write(block->data(), block->size());
                if (stream->closed()) return false;
                static constexpr std::string_view kHeartbeat = ": keep-alive\n\n";
                return sink.write(kHeartbeat.data(), kHeartbeat.size());
            },
            [hub = hub, stream](bool) { hub->unsubscribe(stream); });
    }

    void asset(const httplib::Request& req, httplib::Response& res) const {
        const Asset* file = find_asset(req.path);
        if (!file) {
            refuse(res, 404, "Not found");
            return;
        }
        res.set_header("X-Content-Type-Options", "nosniff");
        // index.html gets no-cache so it is revalidated on each load; other files get no cache
        // header here.
        if (file->path == "/index.html") res.set_header("Cache-Control", "no-cache");
        res.set_content(file->bytes.data(), file->bytes.size(), std::string(file->mime).c_str());
    }

    void install_routes() {
        // Refusals of the library's own (a malformed request line, no route)
        // get the same JSON body as ours.
        server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            // A body that is already set, such as one of our own refusals, and any non-error
            // status are left as they are.
            if (!res.body.empty() || res.status < 400) return;
            res.set_header("Cache-Control", "no-store");
            res.set_content(error_body(default_refusal(res.status)), "application/json");
        });
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            // Runs before every route, so the guard covers asset requests as well as the API.
            send_uncompressed(req);
            return guard(req, res);
        });
        server.Post(R"(/api/invoke/(.+))",
                    [this](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& read) { invoke(req, read, res); });
        server.Get("/api/events", [this](const httplib::Request&, httplib::Response& res) { events(res); });
        server.Get(kPreviewPath, answer_preview);
        // Registered after the specific /api routes, so any other GET under /api/ gets a 404 here
        // and never reaches the asset route.
        server.Get(R"(/api/.*)",
                   [](const httplib::Request&, httplib::Response& res) { refuse(res, 404, "Not found"); });
        server.Get(R"(/.*)",
                   [this](const httplib::Request& req, httplib::Response& res) { asset(req, res); });
    }
};

BrowserServer::BrowserServer(std::string token, ShellHooks hooks, ServerLimits limits)
    : impl_(std::make_unique<Impl>(limits)) {
    impl_->token = std::move(token);
    impl_->hooks = std::move(hooks);
    impl_->install_routes();
}

BrowserServer::~BrowserServer() {
    stop();
}

Result<int> BrowserServer::start(int port) {
    // Port 0 lets the system pick a free port. bind answers the port bound, or a non-positive
    // value on failure.
    int bound = impl_->server.bind(kHost, port);
    if (bound <= 0) {
        return fail(port == 0
                        ? std::string("Could not listen on 127.0.0.1")
                        : "Could not listen on 127.0.0.1:" + std::to_string(port) + " (is the port in use?)");
    }
    impl_->port = bound;
    // Set when the listen loop returns. Without it, a loop that ends at once would leave the wait
    // below spinning forever.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    impl_->listener = std::thread([this, ended] {
        impl_->server.listen_after_bind();
        ended->store(true);
    });
    // The server ignores stop() until its loop runs; waiting here means a
    // stop right after start always ends it.
    while (!impl_->server.is_running() && !ended->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    LOG_INFO(kTarget, "Browser mode listening", {"port", bound});
    return bound;
}

void BrowserServer::wait() {
    if (impl_->listener.joinable()) impl_->listener.join();
}

void BrowserServer::stop() {
    impl_->hub->close_all();
    impl_->server.stop_connections();
    impl_->server.stop();
    // wait() joins the listener, so stop returns only once the loop has ended; the destructor
    // relies on this.
    wait();
}

int BrowserServer::port() const {
    return impl_->port;
}

const std::string& BrowserServer::token() const {
    return impl_->token;
}

std::string BrowserServer::address() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/#token=" + impl_->token;
}

EventSink BrowserServer::events() {
    // Lets code outside any call publish to the same hub the event streams read.
    return impl_->context().events;
}

}  // namespace pelmora::shell
