/*
 * Runs one command for `pelmora call`. It parses the JSON arguments and gives a stoppable scan
 * without its own id the command line's id. Events are printed as JSON lines on stderr, the answer
 * on stdout. The same mutex guards event lines and the final answer or error, so they never
 * interleave.
 */
#include "cli/call.hpp"

#include <array>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string_view>

#include "app/registry.hpp"
#include "base/json_text.hpp"
#include "cli/command_run.hpp"

namespace pelmora::cli {
namespace {

// The commands that stop on cancel_scan when given an id.
constexpr std::array<std::string_view, 6> kStoppable{"scan_junk_files",        "scan_large_files",
                                                     "scan_duplicate_files",   "scan_disk_for_explorer",
                                                     "analyze_home_directory", "scan_directory"};

// Linear search over the six names in kStoppable.
bool stoppable(std::string_view command) {
    for (std::string_view name : kStoppable)
        if (name == command) return true;
    return false;
}

}  // namespace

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
    // The id is the command line's, not the caller's: the reports it brings
    // were not asked for and stay out of the events.
    std::optional<std::string> own_id;
    // A scanId the caller gave is kept, and its events are then shown untouched.
    if (stoppable(command) && args.is_object() && !args.contains("scanId")) {
        own_id = own_scan_id();
        args["scanId"] = *own_id;
    }
    std::mutex out_mu;
    EventSink sink;
    if (events) {
        sink = [&out_mu, &own_id](const std::string& name, const Json& payload) {
            Json shown = payload;
            // For the command line's own id, events carrying "scan" are dropped and the others
            // lose their scan_id.
            if (own_id && payload.is_object() && payload.value("scan_id", "") == *own_id) {
                if (payload.contains("scan")) return;
                shown.erase("scan_id");
            }
            std::lock_guard lock(out_mu);
            // One line with no indentation; invalid UTF-8 is replaced rather than making the dump
            // throw.
            std::string line = Json{{"event", name}, {"payload", shown}}.dump(-1, ' ', false,
                                                                              Json::error_handler_t::replace);
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        };
    }
    std::optional<Reply> reply = run_command(command, args, sink);
    // No reply means the name is not a command (exit 2); a reply holding an error exits 1.
    if (!reply) {
        std::cerr << unknown_command_error(command) << "\n";
        return 2;
    }
    std::lock_guard lock(out_mu);
    if (!*reply) {
        std::cerr << reply->error() << "\n";
        return 1;
    }
    std::cout << answer_text(**reply);
    return 0;
}

}  // namespace pelmora::cli
