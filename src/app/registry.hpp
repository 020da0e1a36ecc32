#pragma once
// The command table and the command handler that every transport calls.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/events.hpp"
#include "base/reply.hpp"

namespace pelmora::app {
class ScanTicket;
}  // namespace pelmora::app

namespace pelmora {

enum class CommandMode { Sync, AsyncWrapper, AsyncInTask };

// What the transport supplies with a call.
struct CallContext {
    EventSink events;  // the calling window's event channel
    // Set by the handler for an async command, never by a transport: the
    // scan's stop switch, listed under its "scanId" before the task starts,
    // so a cancel sent right behind the scan finds it.
    std::shared_ptr<app::ScanTicket> scan = nullptr;
};

using Responder = std::function<void(Reply)>;

struct CommandSpec {
    std::string_view name;
    CommandMode mode;
    // Sync commands: decodes and runs the body, answering its reply.
    // Async commands: runs the whole task (called on the task's thread).
    std::function<Reply(const Json& args, const CallContext& ctx)> run;
};

const std::vector<CommandSpec>& command_table();
const CommandSpec* find_command(std::string_view name);

// Runs a synchronous command's work; transports pass their command thread.
using SyncExecutor = std::function<void(std::function<void()>)>;

// The command handler. Returns false for a name that is not in the table
// (the transport answers with its own error). Sync commands run through
// `run_sync`; async ones start a task and return at once. `respond` is
// called exactly once, possibly from another thread.
bool handle_command(std::string_view name, const Json& args, const CallContext& ctx, Responder respond,
                    const SyncExecutor& run_sync);

}  // namespace pelmora

namespace pelmora {

// The transports' own answer for a name that is not in the table.
inline std::string unknown_command_error(std::string_view name) {
    return "command " + std::string(name) + " not found";
}

}  // namespace pelmora
