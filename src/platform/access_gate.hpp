#pragma once
// The system's gate in front of the user's protected data (mail, browser
// data, the privacy database), which the user opens for one application in
// the system settings. Linux has no such gate: access is decided by the
// ordinary file permissions alone, and there is no settings pane to open.
#include "base/reply.hpp"

namespace pelmora::platform {

inline constexpr bool kHasProtectedDataGate = false;

// Opens the settings pane where the grant is given; nothing to open here.
inline Result<void> open_protected_data_settings() {
    return {};
}

}  // namespace pelmora::platform
