#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/file_scan_progress.hpp"
#include "base/reply.hpp"
#include "duplicates/records.hpp"
#include "duplicates/stored_prints.hpp"

namespace pelmora::duplicates {

// Groups of byte-identical files of at least `min_size_kb` KiB in the home
// folder's Downloads, Documents, Desktop, Pictures, Movies and Music (hidden
// entries, .git, node_modules and .npm left out), largest waste first.
// Fails only without a home folder, and with "Scan cancelled" when told to
// stop. Files examined and bytes hashed are reported.
Result<DuplicateScanResult> scan_duplicate_files_sync(uint64_t min_size_kb, const ScanControl& control = {});

// Whole kibibytes to bytes, saturating: a threshold too large for 64 bits
// finds nothing rather than wrapping around to a small one.
uint64_t kibibytes_to_bytes(uint64_t min_size_kb);

// A scan of chosen folders (none: the user folders above) from a threshold
// in bytes. A chosen folder is walked even when its own name is hidden; one
// that does not exist fails with "Path does not exist: ...".
struct DuplicateQuery {
    uint64_t min_bytes = 0;
    std::vector<std::string> roots;
    // Fingerprints of files read by earlier scans stand in for reading them again.
    FingerprintUse fingerprints{};
};
Result<DuplicateScanResult> scan_duplicate_files_sync(const DuplicateQuery& query,
                                                      const ScanControl& control = {});

// Forgets every fingerprint the store remembers ("Forget them now"): null,
// or why it could not.
Reply clear_fingerprints_command();

// The scan body run on the blocking worker pool.
Reply scan_duplicate_files_command(const DuplicateQuery& query, const ScanControl& control = {});

}  // namespace pelmora::duplicates
