#pragma once
// The kernel's own file systems (proc, sysfs, debugfs, ...), whose files are
// made as they are read: their sizes say nothing of what reading gives, and
// some (/proc/self/pagemap) never end.

namespace pelmora::platform {

// True when the open descriptor `fd` is on one of them; false when it is on
// any other file system or the question cannot be answered.
bool on_synthetic_file_system(int fd);

}  // namespace pelmora::platform
