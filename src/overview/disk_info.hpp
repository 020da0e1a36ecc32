#pragma once
#include <cstdint>
#include <vector>

#include "base/reply.hpp"
#include "overview/records.hpp"
#include "platform/mounts.hpp"

namespace pelmora::overview {

// Used share of the space the user can fill, in whole percent rounded up;
// 0 when there is no such space.
double usage_percent(uint64_t used, uint64_t available);

// Capacity figures of one disk-list volume: used = total - free blocks
// (clamped at 0), the percentage of used + available.
DiskInfo disk_info_of(const platform::Volume& v);

// One DiskInfo per volume of the disk list, in mount-table order.
std::vector<DiskInfo> get_disk_info();

Reply format_size_command(uint64_t bytes);
Reply get_disk_info_command();

}  // namespace pelmora::overview
