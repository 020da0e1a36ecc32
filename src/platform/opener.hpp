#pragma once
// Opening folders and addresses with the desktop's default application
// (xdg-open on Linux). Started, not waited for.
#include <string>

#include "base/reply.hpp"

namespace pelmora::platform {

// Fails with the system's error text when the opener cannot be started.
Result<void> open_with_default_app(const std::string& path_or_url);

}  // namespace pelmora::platform
