#pragma once
// The shared folder-size measure: apparent bytes and number of regular files
// below a path. The junk scan, the listings and deletion all use it.
#include <cstdint>
#include <filesystem>

#include "base/file_scan_progress.hpp"
#include "platform/seen_files.hpp"

namespace pelmora::overview {

struct FolderSize {
    uint64_t bytes = 0;
    uint64_t files = 0;
};

// Sum of the lengths of the regular files at or below `path`. A symbolic link
// is followed only at `path` itself; unreadable entries are skipped; a missing
// path measures (0, 0). A file with several names counts once, and with
// `seen` once across every measure that shares it (as `du` with several
// folders). Each file counted is reported to `control`, whose cancel ends the
// measure early with the part read so far.
FolderSize get_directory_size(const std::filesystem::path& path, const ScanControl& control = {},
                              platform::SeenFiles* seen = nullptr);

// The bytes removing the folder at `path` frees, as part of the removals that
// share `freed`: a file with a name outside them frees nothing.
FolderSize get_freed_size(const std::filesystem::path& path, platform::FreedFiles& freed);

}  // namespace pelmora::overview
