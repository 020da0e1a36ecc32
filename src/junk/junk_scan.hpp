#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/file_scan_progress.hpp"
#include "base/reply.hpp"
#include "junk/docker_scan.hpp"
#include "junk/records.hpp"

namespace pelmora::junk {

struct JunkScanOptions {
    DockerBudget docker;
    // System-wide folders (the crash reports) are read below this folder.
    std::filesystem::path system_root = "/";
    // Mount points whose Trash folders are read; unset: the real local volumes.
    std::optional<std::vector<std::string>> volumes = std::nullopt;
};

// The whole junk scan over the current user's home folder: every catalogue
// category present by its rule, largest first. Fails with "Could not find
// home directory", or "Scan cancelled" once `control` says stop (its walks
// and Docker calls end then). Every file measured is reported to `control`.
// Reads, never changes, the disk.
Result<JunkScanResult> scan_junk_files_sync(const JunkScanOptions& options = {},
                                            const ScanControl& control = {});

// The scan body run on the blocking worker pool.
Reply scan_junk_files_command(const ScanControl& control = {});

}  // namespace pelmora::junk
