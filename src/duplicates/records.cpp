#include "duplicates/records.hpp"

namespace pelmora::duplicates {

void to_json(Json& j, const DuplicateFile& f) {
    j = Json{{"path", f.path},
             {"name", f.name},
             {"size", f.size},
             {"size_formatted", f.size_formatted},
             {"created", f.created},
             {"created_timestamp", f.created_timestamp},
             {"icon", f.icon}};
}

void to_json(Json& j, const DuplicateGroup& g) {
    j = Json{{"id", g.id},
             {"hash", g.hash},
             {"size", g.size},
             {"size_formatted", g.size_formatted},
             {"file_count", g.file_count},
             {"wasted_space", g.wasted_space},
             {"wasted_space_formatted", g.wasted_space_formatted},
             {"files", g.files},
             {"preview_name", g.preview_name}};
}

void to_json(Json& j, const DuplicateScanResult& r) {
    j = Json{{"groups", r.groups},
             {"total_duplicates", r.total_duplicates},
             {"total_wasted_space", r.total_wasted_space},
             {"total_groups", r.total_groups}};
}

}  // namespace pelmora::duplicates
