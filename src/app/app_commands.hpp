#pragma once
// The two small command bodies owned by the application itself.
#include "base/reply.hpp"

namespace pelmora::app {

Reply is_dev_mode_command();
Reply get_hardware_info_command();

}  // namespace pelmora::app
