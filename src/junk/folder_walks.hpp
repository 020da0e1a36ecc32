#pragma once
// The two categories found by a depth-limited walk instead of a listing:
// removable language folders and large application-support caches.
#include <filesystem>
#include <vector>

#include "junk/catalogue.hpp"
#include "junk/records.hpp"

namespace pelmora::junk {

// Language folders of the catalogue's list, depth 0 to 5 below each location.
JunkCategory scan_language_folders(const CatalogueEntry& entry,
                                   const std::vector<std::filesystem::path>& roots);

// Cache folders of more than 1,000,000 bytes at depth 2 and 3 below each
// location; no items when the location is missing.
JunkCategory scan_cache_folders(const CatalogueEntry& entry, const std::vector<std::filesystem::path>& roots);

}  // namespace pelmora::junk
