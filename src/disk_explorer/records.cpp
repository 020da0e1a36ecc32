#include "disk_explorer/records.hpp"

#include "base/json_write.hpp"
#include "overview/unreadable_fields.hpp"

namespace pelmora::disk_explorer {

void to_json(Json& j, const DiskVolume& v) {
    j = Json{{"name", v.name},
             {"path", v.path},
             {"total_space", v.total_space},
             {"available_space", v.available_space},
             {"is_home", v.is_home}};
}

void to_json(Json& j, const TreemapNode& n) {
    j = Json{
        {"name", n.name},     {"path", n.path},   {"size", n.size},      {"size_formatted", n.size_formatted},
        {"is_dir", n.is_dir}, {"color", n.color}, {"children", nullptr}, {"excluded", n.excluded},
        {"previous_size", n.previous_size ? Json(*n.previous_size) : Json(nullptr)}};
    // Set in place: a member added after the children would copy them all again.
    if (n.children) j["children"] = *n.children;
}

void to_json(Json& j, const ExplorerResult& r) {
    j = Json{{"root", r.root},
             {"total_size", r.total_size},
             {"total_files", r.total_files},
             {"total_folders", r.total_folders}};
    overview::add_unreadable_fields(j, r.unreadable);
    Json& root = j["root"];
    set_member(root, "previous_scan_time", r.previous_scan_time ? Json(*r.previous_scan_time) : Json(nullptr));
    set_member(root, "scan_settings", r.scan_settings ? Json(*r.scan_settings) : Json(nullptr));
}

void to_json(Json& j, const ScanProgress& p) {
    j = Json{{"current_folder", p.current_folder},    {"current_file", nullptr},
             {"folders_scanned", p.folders_scanned},  {"files_scanned", p.files_scanned},
             {"bytes_scanned", p.bytes_scanned},      {"percent_complete", p.percent_complete},
             {"estimated_seconds_remaining", nullptr}};
    if (p.current_file) j["current_file"] = *p.current_file;
    if (p.estimated_seconds_remaining) j["estimated_seconds_remaining"] = *p.estimated_seconds_remaining;
}

}  // namespace pelmora::disk_explorer
