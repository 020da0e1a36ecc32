#pragma once
#include <cstdint>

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

// The scan body run on the blocking worker pool.
Reply scan_large_files_command(uint64_t min_size_mb, const ScanControl& control = {});

}  // namespace pelmora::large_files
