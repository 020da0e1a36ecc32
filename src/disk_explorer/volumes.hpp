#pragma once

#include "app/reply.hpp"

namespace pelmora::disk_explorer {

Reply list_volumes_command();

}  // namespace pelmora::disk_explorer
