#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/file_scan_progress.hpp"
#include "base/reply.hpp"
#include "large_files/records.hpp"

namespace pelmora::large_files {

// Every regular file in the home folder, and in the user folders that lie
// outside it, of at least `min_size_mb` MiB (hidden entries, Trash, Library,
// package caches, links and non-disk mounts left out), largest first, equal
// sizes in walk order. Fails only without a home folder, and with "Scan
// cancelled" when told to stop. Every regular file examined is reported.
Result<LargeFilesResult> scan_large_files_sync(uint64_t min_size_mb, const ScanControl& control = {});

// Whole mebibytes to bytes, saturating: a threshold too large for 64 bits
// lists nothing rather than wrapping around to a small one.
uint64_t mebibytes_to_bytes(uint64_t min_size_mb);

// A scan of chosen folders (each walked under the same rules; none: the
// home folder and the user folders outside it) from a threshold in bytes.
// A chosen folder that does not exist fails with "Path does not exist: ...".
struct LargeFileQuery {
    uint64_t min_bytes = 0;
    std::vector<std::string> roots;
};
Result<LargeFilesResult> scan_large_files_sync(const LargeFileQuery& query, const ScanControl& control = {});

// The scan body run on the blocking worker pool.
Reply scan_large_files_command(const LargeFileQuery& query, const ScanControl& control = {});

}  // namespace pelmora::large_files
