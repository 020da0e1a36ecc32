#pragma once
#include <optional>
#include <string>

namespace pelmora::platform {

// VERSION_ID of /etc/os-release (for example "12").
std::optional<std::string> os_product_version();
// The kernel's OS type name (uname sysname, for example "Linux").
std::optional<std::string> os_type_name();

}  // namespace pelmora::platform
