#pragma once
// The custom scheme that serves the embedded interface to the web view:
// pelmora://app/<file>. A stable origin of its own gives local storage a
// fixed home across launches.
#include <string_view>

#include <webkit2/webkit2.h>

namespace pelmora::shell {

inline constexpr std::string_view kAppScheme = "pelmora";
inline constexpr std::string_view kAppOrigin = "pelmora://app/";
inline constexpr std::string_view kAppEntry = "pelmora://app/index.html";

// Registers the scheme with `context` and marks it secure (local storage,
// module scripts and other secure-context features work).
void register_app_scheme(WebKitWebContext* context);

// True for addresses inside the interface.
bool is_app_url(std::string_view uri);

}  // namespace pelmora::shell
