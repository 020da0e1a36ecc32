#include "junk/category.hpp"

#include <algorithm>

#include "base/saturating.hpp"
#include "overview/folder_size.hpp"

namespace pelmora::junk {

void sort_largest_first(std::vector<JunkItem>& items) {
    std::ranges::stable_sort(items, [](const JunkItem& a, const JunkItem& b) { return a.size > b.size; });
}

JunkCategory make_category(const CatalogueEntry& entry, std::vector<JunkItem> items) {
    JunkCategory category{.id = std::string(entry.id),
                          .name = std::string(entry.name),
                          .description = std::string(entry.description),
                          .icon = std::string(entry.icon),
                          .size = 0,
                          .file_count = 0,
                          .items = std::move(items),
                          .safe_to_delete = entry.safe_to_delete};
    ItemTotals totals;
    for (const auto& item : category.items) totals.add(item);
    category.size = totals.size;
    category.file_count = totals.files;
    return category;
}

void ItemTotals::add(const JunkItem& item) {
    size = saturating_add(size, item.size);
    files = saturating_add(files, item.file_count);
    for (const auto& file : item.linked_files) {
        if (linked_.insert(file.id).second) continue;
        // Counted by an earlier item; never below zero, even on a saturated sum.
        size -= std::min(size, file.bytes);
        if (files > 0) --files;
    }
}

JunkItem measured_folder_item(std::string path, std::string name, const std::filesystem::path& folder,
                              const ScanControl& control, std::string_view category_id) {
    platform::SeenFiles seen;
    auto measured = overview::get_directory_size(folder, control, &seen);
    return JunkItem{.path = std::move(path),
                    .name = std::move(name),
                    .size = measured.bytes,
                    .file_count = measured.files,
                    .is_directory = true,
                    .item_type = std::string(category_id),
                    .linked_files = seen.linked_files()};
}

std::vector<platform::LinkedFile> linked_file_of(const platform::FileStat& st) {
    if (st.nlink <= 1) return {};
    return {platform::LinkedFile{{st.dev, st.ino}, st.size}};
}

}  // namespace pelmora::junk
