#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
// category present by its rule, largest first. Fails only with
// "Could not find home directory". Reads, never changes, the disk.
Result<JunkScanResult> scan_junk_files_sync(const JunkScanOptions& options = {});

// The scan body run on the blocking worker pool.
Reply scan_junk_files_command();

}  // namespace pelmora::junk
