#pragma once
#include <cstdint>

#include "base/file_scan_progress.hpp"
#include "base/reply.hpp"
#include "duplicates/records.hpp"

namespace pelmora::duplicates {

// Groups of byte-identical files of at least `min_size_kb` KiB in the home
// folder's Downloads, Documents, Desktop, Pictures, Movies and Music (hidden
// entries, .git, node_modules and .npm left out), largest waste first.
// Fails only without a home folder, and with "Scan cancelled" when told to
// stop. Files examined and bytes hashed are reported.
Result<DuplicateScanResult> scan_duplicate_files_sync(uint64_t min_size_kb, const ScanControl& control = {});

// The scan body run on the blocking worker pool.
Reply scan_duplicate_files_command(uint64_t min_size_kb, const ScanControl& control = {});

}  // namespace pelmora::duplicates
