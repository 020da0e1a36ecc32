#include "large_files/records.hpp"

namespace pelmora::large_files {

Json json_object(size_t fields) {
    Json j = Json::object();
    j.get_ref<Json::object_t&>().reserve(fields);
    return j;
}

void to_json(Json& j, const LargeFile& f) {
    j = json_object(8);
    j["path"] = f.path;
    j["name"] = f.name;
    j["size"] = f.size;
    j["size_formatted"] = f.size_formatted;
    j["last_accessed"] = f.last_accessed;
    j["last_modified"] = f.last_modified;
    j["file_type"] = f.file_type;
    j["icon"] = f.icon;
}

void to_json(Json& j, const LargeFilesResult& r) {
    j = json_object(3);
    j["files"] = r.files;
    j["total_size"] = r.total_size;
    j["total_count"] = r.total_count;
}

}  // namespace pelmora::large_files
