#pragma once
// The mount table (/proc/self/mountinfo) and volume figures (statvfs).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pelmora::platform {

struct MountEntry {
    uint64_t device = 0;      // major:minor packed with makedev
    std::string root;         // path inside the file system that is mounted
    std::string mount_point;  // decoded (\040 and friends turned back into bytes)
    std::string fs_type;
    std::string source;
};

// Parses mountinfo text, in table order; malformed lines are skipped.
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// The current process's mount table; empty when it cannot be read.
std::vector<MountEntry> read_mount_table();

// A file system that holds real local data (ext4, xfs, btrfs, vfat, ...), as
// opposed to virtual (proc, sysfs, tmpfs, cgroup, overlay, squashfs, ...) and
// network ones.
bool is_real_local_fs(std::string_view fs_type);

// Mount points of file systems that hold no local disk data: virtual ones
// (proc, sysfs, tmpfs, cgroup, devtmpfs, overlay, ...), network and FUSE
// network ones. Walks leave them out: they give wrong figures (/proc/kcore)
// or hang (a dead network share). The last mount at a place decides; "/"
// never counts.
struct NonDiskMounts {
    std::unordered_set<std::string> points;  // as the mount table names them
};

NonDiskMounts non_disk_mounts(const std::vector<MountEntry>& table);

// The non-disk mounts and every other file system mounted below `root`: a
// walk that leaves these out stays on the file system that holds `root`, as
// `du -x` does. Bind mounts of that same file system are still entered.
NonDiskMounts mounts_off_file_system(const std::vector<MountEntry>& table, const std::filesystem::path& root);

// Mount points strictly below `resolved_root` (links resolved) that show a
// part of a file system that a walk from there reaches anyway: the part that
// holds the root (a bind mount of the root, of a folder inside it or of a
// folder holding it) or the part that an earlier mount below the root shows
// (one folder bound at two places, a file system mounted twice). Leaving them
// out, a walk reaches every folder once. Of two mounts of one place the first
// in the table stays.
std::vector<std::string> repeated_mounts(const std::vector<MountEntry>& table,
                                         std::string_view resolved_root);

// Everything a walk from `root` that counts each folder once leaves out: the
// non-disk mounts, the repeated ones and, with `one_file_system`, every other
// file system mounted below it (as `du -x`).
NonDiskMounts mounts_left_out(const std::vector<MountEntry>& table, const std::filesystem::path& root,
                              bool one_file_system);

// The live mount table and its non-disk mounts, shared by every walk. The
// table is read again only after the kernel reports a change to it, so a scan
// made of many walks reads it once.
struct LiveMounts {
    std::vector<MountEntry> table;
    NonDiskMounts non_disk;
};
std::shared_ptr<const LiveMounts> current_mounts();
std::shared_ptr<const NonDiskMounts> current_non_disk_mounts();

// The points strictly below the folder `root`, named the way a walk from
// `root` names paths: `root` as written plus the names below it, so a mount
// reached through a link in `root` is found by the walk's own path text.
struct MountsBelow {
    std::unordered_set<std::string> points;
    std::unordered_set<std::string> holders;  // folders with a point directly inside
};

// `resolved_root` is `root` with every link resolved (the mount table's names).
MountsBelow mounts_below(const NonDiskMounts& mounts, std::string_view root, std::string_view resolved_root);
// Resolves `root` itself; nothing when it cannot be resolved. With a `table`,
// the mounts that repeat a place the walk reaches (repeated_mounts) are left
// out as well.
MountsBelow mounts_below(const NonDiskMounts& mounts, const std::filesystem::path& root,
                         const std::vector<MountEntry>* table = nullptr);

// True when `path`, with its links resolved, is one of the points.
bool is_non_disk_mount_point(const NonDiskMounts& mounts, const std::filesystem::path& path);

// The file-system label of a mount source (/dev/disk/by-label), if known.
std::optional<std::string> fs_label(const std::string& source);

struct VolumeFigures {
    uint64_t total = 0;
    uint64_t free = 0;       // free blocks, the ones reserved for root included
    uint64_t available = 0;  // space available to an unprivileged user
};
std::optional<VolumeFigures> volume_figures(const std::string& mount_point);

// One qualifying volume of the disk list.
struct Volume {
    std::string name;  // label, else last component of the mount point; "/" -> label or "File System"
    std::string mount_point;
    uint64_t total = 0;
    uint64_t free = 0;
    uint64_t available = 0;
    MountEntry mount;
};

// Real local volumes whose figures can be read, in mount-table order; a mount
// point mounted twice is listed once (the last mount hides the earlier ones),
// and a file system once, whatever parts of it are mounted where (bind
// mounts): at the mount of its root folder, else at its shortest mount point,
// in that mount's place in the table.
std::vector<Volume> list_local_volumes(const std::vector<MountEntry>& table);
std::vector<Volume> list_local_volumes();

}  // namespace pelmora::platform
