#include "large_files/records.hpp"

namespace pelmora::large_files {

void to_json(Json& j, const LargeFile& f) {
    j = Json{{"path", f.path},
             {"name", f.name},
             {"size", f.size},
             {"size_formatted", f.size_formatted},
             {"last_accessed", f.last_accessed},
             {"last_modified", f.last_modified},
             {"file_type", f.file_type},
             {"icon", f.icon}};
}

void to_json(Json& j, const LargeFilesResult& r) {
    j = Json{{"files", r.files}, {"total_size", r.total_size}, {"total_count", r.total_count}};
}

}  // namespace pelmora::large_files
