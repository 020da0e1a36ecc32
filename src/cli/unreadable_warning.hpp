#pragma once
// The line a scan's answer earns on standard error when the scan could not
// read some folders, so a small or empty result is not taken for the whole
// truth: "3 folders could not be read: /a, /b, /c".
#include <string>

#include "base/reply.hpp"

namespace pelmora::cli {

// The warning for an answer with "unreadable_folder_count" above zero (one
// line, without its line feed); empty otherwise.
std::string unreadable_warning(const Json& answer);

}  // namespace pelmora::cli
