#pragma once
// One command run from the command line through the registry, exactly as a
// transport runs it: the answer comes back once all of its tasks have ended.
#include <optional>
#include <string>
#include <string_view>

#include "app/events.hpp"
#include "base/reply.hpp"

namespace pelmora::cli {

// The scan id the command line gives the scans it starts.
std::string own_scan_id();

// Runs `name` with `args` and waits for its answer; nothing for a name that
// is not a command. A signal stops the scan that `args` names by "scanId".
std::optional<Reply> run_command(std::string_view name, const Json& args, const EventSink& events);

// An answer as `pelmora call` prints it: one line of JSON.
std::string answer_text(const Json& answer);

}  // namespace pelmora::cli
