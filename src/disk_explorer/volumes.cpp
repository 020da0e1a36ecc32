#include "disk_explorer/volumes.hpp"

namespace pelmora::disk_explorer {

Reply list_volumes_command() { return not_available("list_volumes"); }

}  // namespace pelmora::disk_explorer
