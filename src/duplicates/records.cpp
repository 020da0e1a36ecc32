#include "duplicates/records.hpp"

#include "base/json_write.hpp"
#include "large_files/records.hpp"

namespace pelmora::duplicates {

using large_files::json_object;

namespace {

// Each record converts from a copy or from a value about to go: a scan's
// answer is converted once and then dropped, so its text moves into the
// JSON instead of being copied (hundreds of thousands of paths on a large tree).
template <class File>
Json file_json(File&& f) {
    Json j = json_object(8);
    j["path"] = std::forward<File>(f).path;
    j["name"] = std::forward<File>(f).name;
    j["size"] = f.size;
    j["size_formatted"] = std::forward<File>(f).size_formatted;
    j["created"] = std::forward<File>(f).created;
    j["created_timestamp"] = f.created_timestamp;
    j["icon"] = std::forward<File>(f).icon;
    j["in_reference_folder"] = f.in_reference_folder;
    return j;
}

template <class Group>
Json group_json(Group&& g) {
    Json j = json_object(9);
    j["id"] = std::forward<Group>(g).id;
    j["hash"] = std::forward<Group>(g).hash;
    j["size"] = g.size;
    j["size_formatted"] = std::forward<Group>(g).size_formatted;
    j["file_count"] = g.file_count;
    j["wasted_space"] = g.wasted_space;
    j["wasted_space_formatted"] = std::forward<Group>(g).wasted_space_formatted;
    j["files"] = json_array_of(std::forward<Group>(g).files);
    j["preview_name"] = std::forward<Group>(g).preview_name;
    return j;
}

template <class Result>
Json result_json(Result&& r) {
    Json j = json_object(6);
    j["groups"] = json_array_of(std::forward<Result>(r).groups);
    j["total_duplicates"] = r.total_duplicates;
    j["total_wasted_space"] = r.total_wasted_space;
    j["total_groups"] = r.total_groups;
    j["files_read"] = r.files_read;
    j["files_from_store"] = r.files_from_store;
    return j;
}

}  // namespace

void to_json(Json& j, const DuplicateFile& f) { j = file_json(f); }
void to_json(Json& j, DuplicateFile&& f) { j = file_json(std::move(f)); }
void to_json(Json& j, const DuplicateGroup& g) { j = group_json(g); }
void to_json(Json& j, DuplicateGroup&& g) { j = group_json(std::move(g)); }
void to_json(Json& j, const DuplicateScanResult& r) { j = result_json(r); }
void to_json(Json& j, DuplicateScanResult&& r) { j = result_json(std::move(r)); }

}  // namespace pelmora::duplicates
