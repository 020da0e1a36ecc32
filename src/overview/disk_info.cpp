#include "overview/disk_info.hpp"

#include "logging/log.hpp"
#include "overview/format_bytes.hpp"
#include "platform/text.hpp"

namespace pelmora::overview {

double usage_percent(uint64_t used, uint64_t available) {
    const auto fillable = static_cast<unsigned __int128>(used) + available;
    if (fillable == 0) return 0.0;
    const auto scaled = static_cast<unsigned __int128>(used) * 100;
    return static_cast<double>(scaled / fillable + (scaled % fillable != 0 ? 1 : 0));
}

DiskInfo disk_info_of(const platform::Volume& v) {
    DiskInfo d;
    d.name = platform::lossy_utf8(v.name);
    d.mount_point = platform::lossy_utf8(v.mount_point);
    d.total_space = v.total;
    d.available_space = v.available;
    // As df counts: blocks reserved for root are neither used nor available
    // to the user, so the share is of what the user can ever fill.
    d.used_space = v.free > v.total ? 0 : v.total - v.free;
    d.usage_percent = usage_percent(d.used_space, v.available);
    return d;
}

std::vector<DiskInfo> get_disk_info() {
    LOG_INFO("pelmora_lib", "Getting disk info");
    std::vector<DiskInfo> out;
    for (const auto& v : platform::list_local_volumes()) out.push_back(disk_info_of(v));
    LOG_INFO("pelmora_lib", fmt::format("Found {} disks", out.size()));
    return out;
}

Reply format_size_command(uint64_t bytes) {
    return format_bytes(bytes);
}

Reply get_disk_info_command() {
    return Json(get_disk_info());
}

}  // namespace pelmora::overview
