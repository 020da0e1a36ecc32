/*
 * Maps block device numbers to the UUID names in a by-uuid directory and turns a device number
 * into a text name, preferring that UUID.
 */
#include "platform/volume_identity.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fmt/format.h>

namespace pelmora::platform {

std::unordered_map<uint64_t, std::string> uuids_by_device(const std::filesystem::path& by_uuid) {
    std::unordered_map<uint64_t, std::string> uuids;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(by_uuid, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st{};
        // stat follows the link to its device node, and entries that cannot be stat'ed or are not
        // block devices are left out. A directory error ends the walk, and a second name for a
        // device already mapped is dropped.
        if (::stat(it->path().c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) continue;
        uuids.emplace(static_cast<uint64_t>(st.st_rdev), it->path().filename().string());
    }
    return uuids;
}

std::string volume_identity(uint64_t device, const std::unordered_map<uint64_t, std::string>& uuids) {
    if (auto found = uuids.find(device); found != uuids.end()) return "uuid:" + found->second;
    // With no UUID, major 8 and minor 1 give "dev:8:1".
    return fmt::format("dev:{}:{}", major(static_cast<dev_t>(device)), minor(static_cast<dev_t>(device)));
}

}  // namespace pelmora::platform
