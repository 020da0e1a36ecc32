#include "permissions/access_probe.hpp"

namespace pelmora::permissions {

Reply check_full_disk_access_command() { return not_available("check_full_disk_access"); }

Reply request_full_disk_access_command() { return not_available("request_full_disk_access"); }

Reply open_full_disk_access_preferences_command() { return not_available("open_full_disk_access_preferences"); }

}  // namespace pelmora::permissions
