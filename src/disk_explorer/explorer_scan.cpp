#include "disk_explorer/explorer_scan.hpp"

namespace pelmora::disk_explorer {

Reply scan_disk_for_explorer_command(const ExplorerArgs&, const EventSink&) {
    return not_available("scan_disk_for_explorer");
}

}  // namespace pelmora::disk_explorer
