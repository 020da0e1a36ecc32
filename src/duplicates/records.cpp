#include "duplicates/records.hpp"

#include "base/json_write.hpp"
#include "large_files/records.hpp"

namespace pelmora::duplicates {

using large_files::json_object;

void to_json(Json& j, const DuplicateFile& f) {
    j = json_object(8);
    j["path"] = f.path;
    j["name"] = f.name;
    j["size"] = f.size;
    j["size_formatted"] = f.size_formatted;
    j["created"] = f.created;
    j["created_timestamp"] = f.created_timestamp;
    j["icon"] = f.icon;
    j["in_reference_folder"] = f.in_reference_folder;
}

void to_json(Json& j, const DuplicateGroup& g) {
    j = json_object(9);
    j["id"] = g.id;
    j["hash"] = g.hash;
    j["size"] = g.size;
    j["size_formatted"] = g.size_formatted;
    j["file_count"] = g.file_count;
    j["wasted_space"] = g.wasted_space;
    j["wasted_space_formatted"] = g.wasted_space_formatted;
    j["files"] = json_array_of(g.files);
    j["preview_name"] = g.preview_name;
}

void to_json(Json& j, const DuplicateScanResult& r) {
    j = json_object(6);
    j["groups"] = json_array_of(r.groups);
    j["total_duplicates"] = r.total_duplicates;
    j["total_wasted_space"] = r.total_wasted_space;
    j["total_groups"] = r.total_groups;
    j["files_read"] = r.files_read;
    j["files_from_store"] = r.files_from_store;
}

}  // namespace pelmora::duplicates
