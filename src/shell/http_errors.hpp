#pragma once
// Refusals in browser mode are JSON like every other answer, whichever layer
// refuses: {"ok": false, "error": "<why>"}.
#include <cstddef>
#include <string>

namespace httplib {
struct Response;
}

namespace pelmora::shell {

std::string error_body(const std::string& why);

// Answers `status` with the JSON refusal; nothing of it may be kept.
void refuse(httplib::Response& res, int status, const std::string& why);

// The status line's phrase ("Not Found") for the statuses the server sends.
const char* status_phrase(int status);

// A short explanation for a refusal whose handler gave none.
std::string default_refusal(int status);

// Why a body over `max_body` bytes is refused (413).
std::string body_too_large(size_t max_body);

}  // namespace pelmora::shell
