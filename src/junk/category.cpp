#include "junk/category.hpp"

#include <algorithm>

#include "base/saturating.hpp"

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
    for (const auto& item : category.items) {
        category.size = saturating_add(category.size, item.size);
        category.file_count = saturating_add(category.file_count, item.file_count);
    }
    return category;
}

}  // namespace pelmora::junk
