#include "overview/disk_info.hpp"

#include "logging/log.hpp"
#include "overview/format_bytes.hpp"
#include "platform/text.hpp"

namespace pelmora::overview {

DiskInfo disk_info_of(const platform::Volume& v) {
    DiskInfo d;
    d.name = platform::lossy_utf8(v.name);
    d.mount_point = platform::lossy_utf8(v.mount_point);
    d.total_space = v.total;
    d.available_space = v.available;
    d.used_space = v.available > v.total ? 0 : v.total - v.available;
    d.usage_percent = v.total == 0 ? 0.0
                                   : static_cast<double>(d.used_space) / static_cast<double>(v.total) * 100.0;
    return d;
}

std::vector<DiskInfo> get_disk_info() {
    LOG_INFO("pelmora_lib", "Getting disk info");
    std::vector<DiskInfo> out;
    for (const auto& v : platform::list_local_volumes()) out.push_back(disk_info_of(v));
    LOG_INFO("pelmora_lib", fmt::format("Found {} disks", out.size()));
    return out;
}

Reply format_size_command(uint64_t bytes) { return format_bytes(bytes); }

Reply get_disk_info_command() { return Json(get_disk_info()); }

}  // namespace pelmora::overview
