#pragma once
#include <cstdint>

#include "app/reply.hpp"

namespace pelmora::large_files {

// The scan body run on the blocking worker pool.
Reply scan_large_files_command(uint64_t min_size_mb);

}  // namespace pelmora::large_files
