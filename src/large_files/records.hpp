#pragma once
// Records of the large-file scan, each with one JSON conversion whose keys
// follow the declared field order.
#include <cstdint>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::large_files {

struct LargeFile {
    std::string path;
    std::string name;
    uint64_t size = 0;
    std::string size_formatted;
    std::string last_accessed;
    std::string last_modified;
    std::string file_type;
    std::string icon;
};

struct LargeFilesResult {
    std::vector<LargeFile> files;
    uint64_t total_size = 0;
    uint64_t total_count = 0;
};

// An empty JSON object with room for `fields` keys. Records are built into it
// key by key: an object that grows while filled copies its nested arrays at
// every reallocation (its keys are const, so entries cannot be moved).
Json json_object(size_t fields);

void to_json(Json& j, const LargeFile& f);
void to_json(Json& j, const LargeFilesResult& r);

}  // namespace pelmora::large_files
