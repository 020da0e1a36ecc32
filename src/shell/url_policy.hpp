#pragma once
// Which addresses the interface may have opened by the desktop.
#include <string_view>

namespace pelmora::shell {

// True for http://, https:// and mailto: addresses (scheme in any case) that
// carry no control characters or spaces; everything else (file:, javascript:,
// custom schemes, bare paths, option-like text) is refused.
bool is_openable_url(std::string_view url);

}  // namespace pelmora::shell
