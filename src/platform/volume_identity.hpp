#pragma once
// A name for a file system that survives remounting: the device number a
// file system gets can change from one mount to the next (a USB disk plugged
// in another order), its UUID does not.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

namespace pelmora::platform {

inline constexpr const char* kDiskByUuid = "/dev/disk/by-uuid";

// The block devices named in `by_uuid` (links or nodes named by the file
// system's UUID), by device number.
std::unordered_map<uint64_t, std::string> uuids_by_device(const std::filesystem::path& by_uuid = kDiskByUuid);

// "uuid:<UUID>" when a block device with the number `device` has a UUID in
// `uuids`, else "dev:<major>:<minor>". A file system whose files report a
// number of no block device (btrfs subvolumes, tmpfs, overlay) keeps its
// number: nothing else tells its inode numbers apart from another's.
std::string volume_identity(uint64_t device, const std::unordered_map<uint64_t, std::string>& uuids);

}  // namespace pelmora::platform
