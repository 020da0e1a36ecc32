#pragma once
// Turning a catalogue entry and the items found for it into a category.
#include <vector>

#include "junk/catalogue.hpp"
#include "junk/records.hpp"

namespace pelmora::junk {

// Largest first; equal sizes keep discovery order.
void sort_largest_first(std::vector<JunkItem>& items);

// The entry's texts and flag with `items` as given, size and file count
// summed over them (a sum too large to hold stays at the largest value).
JunkCategory make_category(const CatalogueEntry& entry, std::vector<JunkItem> items);

}  // namespace pelmora::junk
