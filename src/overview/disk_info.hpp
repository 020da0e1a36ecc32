#pragma once
#include <vector>

#include "base/reply.hpp"
#include "overview/records.hpp"
#include "platform/mounts.hpp"

namespace pelmora::overview {

// Capacity figures of one disk-list volume (used clamped at 0, 0 % of nothing).
DiskInfo disk_info_of(const platform::Volume& v);

// One DiskInfo per volume of the disk list, in mount-table order.
std::vector<DiskInfo> get_disk_info();

Reply format_size_command(uint64_t bytes);
Reply get_disk_info_command();

}  // namespace pelmora::overview
