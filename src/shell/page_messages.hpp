#pragma once
// The desktop window's side of the bridge protocol as text: the messages the
// page posts, and the scripts that answer it and send it events.
//
//   page -> native: postMessage(JSON.stringify({id, cmd, args}))
//   native -> page: window.__pelmoraResolve(id, ok, value)
//                   window.__pelmoraEmit(name, payload)
#include <string>
#include <string_view>

#include "base/reply.hpp"

namespace pelmora::shell {

struct PageCall {
    Json id;  // a number chosen by the page, echoed in the answer
    std::string cmd;
    Json args;  // always an object ({} when the page sent none)
};

// A message that cannot be answered (no numeric id) fails with the reason;
// one with an id but bad fields is a PageCall whose answer must be an error,
// reported through `problem`.
struct ParsedMessage {
    PageCall call;
    std::string problem;  // empty when the call is well formed
};
Result<ParsedMessage> parse_page_message(std::string_view text);

// Scripts to evaluate in the page. All values pass through the JSON writer
// (ASCII only), so nothing from a command's answer can break out of them.
std::string resolve_script(const Json& id, const Reply& reply);
std::string emit_script(const std::string& name, const Json& payload);

}  // namespace pelmora::shell
