#pragma once
#include <string>

namespace pelmora::platform {

// "No such file or directory (os error 2)": the system text of an errno
// value followed by its number, the form in which system errors are passed on.
std::string os_error_text(int err);

}  // namespace pelmora::platform
