#include "app/app_commands.hpp"

#include "app/identity.hpp"
#include "platform/machine_id.hpp"

namespace pelmora::app {

Reply is_dev_mode_command() { return kDevBuild; }

Reply get_hardware_info_command() {
    auto id = platform::app_machine_id(kBundleIdentifier);
    if (!id) return fail("Failed to get hardware ID: " + id.error());
    return *id;
}

}  // namespace pelmora::app
