#pragma once
// What the browser-mode server learns from a request head before anything is
// read off the connection: where the head ends, and whether the body it
// announces may be read at all.
#include <cstddef>
#include <string_view>

namespace pelmora::shell {

// Offset just past the blank line that ends the head (CRLF or bare LF line
// ends), or npos while the head is incomplete. `from` lets a caller that has
// already searched a prefix skip it.
size_t request_head_end(std::string_view text, size_t from = 0);

enum class BodyCheck {
    Fine,
    // A Content-Length beyond the limit.
    TooLarge,
    // A Content-Length that is not a plain decimal number.
    BadLength,
};

// Checks the body a complete head announces against `max_body` bytes. A
// chunked body's length is unknown until it has been read: its reader checks.
BodyCheck check_request_body(std::string_view head, size_t max_body);

// Whether a complete head announces a body (a Content-Length or a
// Transfer-Encoding). A request without either has none: the library would
// instead read until the peer closes, which a waiting peer never does.
bool announces_body(std::string_view head);

// Offset of the blank line that ends a complete head: where a header line
// may be added.
size_t head_blank_line(std::string_view head);

}  // namespace pelmora::shell
