#pragma once
// How many files the process may hold open. Scans that read many files at
// once size their parallel reading by it, so they never run out of
// descriptors: a file that cannot be opened for want of one would silently
// drop out of its duplicate set.
#include <cstdint>

namespace pelmora::platform {

// The current soft limit on open files (1024 when it cannot be read).
uint64_t open_file_limit();

}  // namespace pelmora::platform
