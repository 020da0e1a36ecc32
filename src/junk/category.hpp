#pragma once
// Turning a catalogue entry and the items found for it into a category.
#include <filesystem>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "junk/catalogue.hpp"
#include "base/file_scan_progress.hpp"
#include "junk/records.hpp"

namespace pelmora::junk {

// Largest first; equal sizes keep discovery order.
void sort_largest_first(std::vector<JunkItem>& items);

// The size and file count of a set of items, a file that two items hold
// (names of one file in both) counted once. A sum too large to hold stays at
// the largest value.
struct ItemTotals {
    uint64_t size = 0;
    uint64_t files = 0;
    void add(const JunkItem& item);

private:
    std::unordered_set<platform::FileId, platform::FileIdHash> linked_;
};

// The entry's texts and flag with `items` as given, size and file count
// summed over them as ItemTotals does.
JunkCategory make_category(const CatalogueEntry& entry, std::vector<JunkItem> items);

// A folder listed as one item, measured on its own, keeping what the totals need.
JunkItem measured_folder_item(std::string path, std::string name, const std::filesystem::path& folder,
                              const ScanControl& control, std::string_view category_id);

// The linked-file record of a regular file listed as one item (none for a file with one name).
std::vector<platform::LinkedFile> linked_file_of(const platform::FileStat& st);

}  // namespace pelmora::junk
