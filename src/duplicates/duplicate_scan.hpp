#pragma once
#include <cstdint>

#include "app/reply.hpp"

namespace pelmora::duplicates {

// The scan body run on the blocking worker pool.
Reply scan_duplicate_files_command(uint64_t min_size_kb);

}  // namespace pelmora::duplicates
