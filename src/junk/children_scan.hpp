#pragma once
// The children scan: every direct child of a category's locations is one
// item, a folder measured as a whole.
#include <filesystem>
#include <vector>

#include "base/file_scan_progress.hpp"
#include "junk/catalogue.hpp"
#include "junk/locations.hpp"
#include "junk/records.hpp"

namespace pelmora::junk {

// `locations` are the entry's, resolved for this scan, in order. What
// `claims` gives to a more specific location is left out. Never fails:
// missing or unreadable locations contribute nothing. Stops reading (with
// part of the items) once `control` says stop.
JunkCategory scan_junk_category(const CatalogueEntry& entry, const std::vector<ResolvedLocation>& locations,
                                const Claims& claims, const ScanControl& control = {});

}  // namespace pelmora::junk
