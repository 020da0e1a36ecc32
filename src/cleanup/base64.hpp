#pragma once
#include <string>
#include <string_view>

namespace pelmora::cleanup {

// Standard Base64 (RFC 4648, section 4): "+" and "/", "=" padding, no line breaks.
std::string base64_encode(std::string_view bytes);
// The same, appended to `out`: a large encoding is made in place, not copied.
void base64_append(std::string_view bytes, std::string& out);

}  // namespace pelmora::cleanup
