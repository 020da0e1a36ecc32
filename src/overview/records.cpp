#include "overview/records.hpp"

namespace pelmora::overview {

void to_json(Json& j, const DiskInfo& d) {
    j = Json{{"name", d.name},
             {"mount_point", d.mount_point},
             {"total_space", d.total_space},
             {"available_space", d.available_space},
             {"used_space", d.used_space},
             {"usage_percent", d.usage_percent}};
}

void to_json(Json& j, const DirectoryInfo& d) {
    j = Json{{"path", d.path},         {"name", d.name},     {"size", d.size},
             {"file_count", d.file_count}, {"is_dir", d.is_dir}, {"children", d.children}};
}

void to_json(Json& j, const CategoryBreakdown& c) {
    j = Json{{"name", c.name}, {"size", c.size}, {"file_count", c.file_count},
             {"color", c.color}, {"icon", c.icon}, {"path", c.path}};
}

}  // namespace pelmora::overview
