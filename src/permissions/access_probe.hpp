#pragma once

#include "app/reply.hpp"

namespace pelmora::permissions {

Reply check_full_disk_access_command();
Reply request_full_disk_access_command();
Reply open_full_disk_access_preferences_command();

}  // namespace pelmora::permissions
