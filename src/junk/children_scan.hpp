#pragma once
// The children scan: every direct child of a category's locations is one
// item, a folder measured as a whole.
#include <filesystem>
#include <vector>

#include "junk/catalogue.hpp"
#include "junk/records.hpp"

namespace pelmora::junk {

// `locations` are the entry's suffixes already joined with the home path, in
// order. Never fails: missing or unreadable locations contribute nothing.
JunkCategory scan_junk_category(const CatalogueEntry& entry,
                                const std::vector<std::filesystem::path>& locations);

}  // namespace pelmora::junk
