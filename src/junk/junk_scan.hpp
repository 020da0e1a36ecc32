#pragma once

#include "app/reply.hpp"

namespace pelmora::junk {

// The scan body run on the blocking worker pool.
Reply scan_junk_files_command();

}  // namespace pelmora::junk
