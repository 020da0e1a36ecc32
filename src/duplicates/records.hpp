#pragma once
// Records of the duplicate scan, each with one JSON conversion whose keys
// follow the declared field order.
#include <cstdint>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::duplicates {

struct DuplicateFile {
    std::string path;
    std::string name;
    uint64_t size = 0;
    std::string size_formatted;
    std::string created;
    uint64_t created_timestamp = 0;
    std::string icon;
    // Inside one of the user's reference folders: always kept.
    bool in_reference_folder = false;
};

struct DuplicateGroup {
    std::string id;
    std::string hash;
    uint64_t size = 0;
    std::string size_formatted;
    uint64_t file_count = 0;
    uint64_t wasted_space = 0;
    std::string wasted_space_formatted;
    std::vector<DuplicateFile> files;
    std::string preview_name;
};

struct DuplicateScanResult {
    std::vector<DuplicateGroup> groups;
    uint64_t total_duplicates = 0;
    uint64_t total_wasted_space = 0;
    uint64_t total_groups = 0;
    // Distinct files of shared sizes whose content was read, and those whose
    // fingerprint was taken from the store instead.
    uint64_t files_read = 0;
    uint64_t files_from_store = 0;
};

void to_json(Json& j, const DuplicateFile& f);
void to_json(Json& j, DuplicateFile&& f);
void to_json(Json& j, const DuplicateGroup& g);
void to_json(Json& j, DuplicateGroup&& g);
void to_json(Json& j, const DuplicateScanResult& r);
void to_json(Json& j, DuplicateScanResult&& r);

}  // namespace pelmora::duplicates
