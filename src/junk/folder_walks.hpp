#pragma once
// The two categories found by a depth-limited walk instead of a listing:
// removable language folders and large application-support caches.
#include <filesystem>
#include <vector>

#include "base/file_scan_progress.hpp"
#include "junk/catalogue.hpp"
#include "junk/locations.hpp"
#include "junk/records.hpp"

namespace pelmora::junk {

// Both walks report the files they see to `control` and stop (with part of
// the items) once it says stop.

// Language folders of the catalogue's list, depth 0 to 5 below each location.
JunkCategory scan_language_folders(const CatalogueEntry& entry, const std::vector<ResolvedLocation>& roots,
                                   const Claims& claims, const ScanControl& control = {});

// Cache folders of more than 1,000,000 bytes at depth 2 and 3 below each
// location; a missing location adds nothing. Folders that `claims` gives to
// another location are neither walked nor listed.
JunkCategory scan_cache_folders(const CatalogueEntry& entry, const std::vector<ResolvedLocation>& roots,
                                const Claims& claims, const ScanControl& control = {});

}  // namespace pelmora::junk
