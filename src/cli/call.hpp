#pragma once
#include <optional>
#include <string>

namespace pelmora::cli {

// `pelmora call <command> [<json-args>]`: prints the JSON answer on stdout
// (0), the error string on stderr (1); an unknown command or unreadable
// arguments exit 2. With `events`, events go to stderr as JSON lines. A
// scan called without a "scanId" gets the command line's own, so Ctrl+C
// stops it ("Scan cancelled", 1).
int run_call(const std::string& command, const std::optional<std::string>& json_args, bool events);

}  // namespace pelmora::cli
