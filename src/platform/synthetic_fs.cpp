/*
 * Asks fstatfs for the type of the file system under a descriptor and looks it up in a fixed list
 * of kernel file system magic numbers.
 */
#include "platform/synthetic_fs.hpp"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace pelmora::platform {
namespace {

// Older kernel headers lack some of these names.
constexpr uint64_t kConfigFs = 0x62656570;
constexpr uint64_t kFuseControl = 0x65735543;

constexpr std::array<uint64_t, 17> kSynthetic = {
    PROC_SUPER_MAGIC,   SYSFS_MAGIC,         DEBUGFS_MAGIC, TRACEFS_MAGIC,  SECURITYFS_MAGIC,
    CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,  PSTOREFS_MAGIC, EFIVARFS_MAGIC,
    DEVPTS_SUPER_MAGIC, SELINUX_MAGIC,       SMACK_MAGIC,   BINFMTFS_MAGIC, NSFS_MAGIC,
    kConfigFs,          kFuseControl,
};

}  // namespace

bool on_synthetic_file_system(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    // The type goes through uint32_t first, so a signed f_type with its top bit set is not
    // sign-extended and still equals the listed value.
    auto type = static_cast<uint64_t>(static_cast<uint32_t>(fs.f_type));
    return std::ranges::find(kSynthetic, type) != kSynthetic.end();
}

}  // namespace pelmora::platform
