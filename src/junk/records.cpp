#include "junk/records.hpp"

namespace pelmora::junk {

void to_json(Json& j, const JunkItem& item) {
    j = Json{{"path", item.path},
             {"name", item.name},
             {"size", item.size},
             {"file_count", item.file_count},
             {"is_directory", item.is_directory},
             {"item_type", item.item_type}};
}

void to_json(Json& j, const JunkCategory& category) {
    j = Json{{"id", category.id},
             {"name", category.name},
             {"description", category.description},
             {"icon", category.icon},
             {"size", category.size},
             {"file_count", category.file_count},
             {"items", category.items},
             {"safe_to_delete", category.safe_to_delete}};
}

void to_json(Json& j, const JunkScanResult& result) {
    j = Json{{"categories", result.categories},
             {"total_size", result.total_size},
             {"total_files", result.total_files}};
}

}  // namespace pelmora::junk
