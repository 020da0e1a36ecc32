#pragma once
#include <string>
#include <string_view>

namespace pelmora::cleanup {

// Standard Base64 (RFC 4648, section 4): "+" and "/", "=" padding, no line breaks.
std::string base64_encode(std::string_view bytes);

}  // namespace pelmora::cleanup
