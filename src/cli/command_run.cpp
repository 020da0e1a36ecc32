/*
 * Runs one command to its end on the calling thread. Jobs run inline, and the reply arrives
 * through a promise. Then it waits for the runtime to go idle, clears the signal registration,
 * flushes the logs and prints any unreadable-items warning to stderr.
 */
#include "cli/command_run.hpp"

#include <unistd.h>

#include <cstdio>
#include <future>

#include "app/registry.hpp"
#include "app/runtime.hpp"
#include "base/json_write.hpp"
#include "cli/stop_signals.hpp"
#include "cli/terminal_text.hpp"
#include "cli/unreadable_warning.hpp"
#include "logging/sink.hpp"

namespace pelmora::cli {

std::string own_scan_id() {
    return "cli-" + std::to_string(::getpid());
}

std::optional<Reply> run_command(std::string_view name, const Json& args, const EventSink& events) {
    std::optional<std::string> scan_id;
    if (auto it = args.find("scanId"); it != args.end() && it->is_string()) scan_id = it->get<std::string>();
    // Listed before the command starts, so a Ctrl+C right away still reaches it.
    stop_on_signal(scan_id);
    std::promise<Reply> answer;
    auto future = answer.get_future();
    CallContext ctx;
    // An empty event sink is replaced by one that does nothing.
    ctx.events = events ? events : [](const std::string&, const Json&) {};
    bool handled = handle_command(
        name, args, ctx, [&answer](Reply r) { answer.set_value(std::move(r)); },
        [](std::function<void()> job) { job(); });
    if (!handled) {
        // An unknown name clears the signal registration before returning nothing.
        stop_on_signal(std::nullopt);
        return std::nullopt;
    }
    Reply reply = future.get();
    // Waits for tasks that are still running before the signal registration is cleared.
    runtime::wait_idle();
    stop_on_signal(std::nullopt);
    logging::flush_logging();
    if (const std::string warning = reply ? unreadable_warning(*reply) : ""; !warning.empty())
        std::fputs((shown(warning, output_of(stderr)) + "\n").c_str(), stderr);
    return reply;
}

std::string answer_text(const Json& answer) {
    return json_text(answer) + "\n";
}

}  // namespace pelmora::cli
