#include "app/cli.hpp"

#include <cstdio>
#include <future>
#include <iostream>
#include <mutex>

#include "app/registry.hpp"
#include "app/runtime.hpp"
#include "base/json_text.hpp"
#include "logging/sink.hpp"

namespace pelmora::app {

int run_call(const std::string& command, const std::optional<std::string>& json_args, bool events) {
    Json args = Json::object();
    if (json_args) {
        auto parsed = parse_outside_json(*json_args);
        if (!parsed) {
            std::cerr << "invalid JSON arguments (" << parsed.error() << ")\n";
            return 2;
        }
        args = std::move(*parsed);
    }
    std::mutex out_mu;
    CallContext ctx;
    if (events) {
        ctx.events = [&out_mu](const std::string& name, const Json& payload) {
            std::lock_guard lock(out_mu);
            std::string line = Json{{"event", name}, {"payload", payload}}.dump(
                -1, ' ', false, Json::error_handler_t::replace);
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        };
    } else {
        ctx.events = [](const std::string&, const Json&) {};
    }
    std::promise<Reply> answer;
    auto future = answer.get_future();
    bool handled = handle_command(
        command, args, ctx, [&answer](Reply r) { answer.set_value(std::move(r)); },
        [](std::function<void()> job) { job(); });
    if (!handled) {
        std::cerr << unknown_command_error(command) << "\n";
        return 2;
    }
    Reply reply = future.get();
    runtime::wait_idle();
    logging::flush_logging();
    std::lock_guard lock(out_mu);
    if (!reply) {
        std::cerr << reply.error() << "\n";
        return 1;
    }
    std::cout << reply->dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    return 0;
}

}  // namespace pelmora::app
