#pragma once
// The junk scan's records, each with one JSON conversion whose keys follow
// the declared field order.
#include <cstdint>
#include <string>
#include <vector>

#include "base/reply.hpp"
#include "platform/seen_files.hpp"

namespace pelmora::junk {

// One removable thing: a file, a folder, the group of rotated logs, or a
// Docker resource named by a "docker:" pseudo-path.
struct JunkItem {
    std::string path;
    std::string name;
    uint64_t size = 0;
    uint64_t file_count = 0;
    bool is_directory = false;
    std::string item_type;
    // Files of the item that have further names, with the bytes counted for
    // them: never sent, but the category and the scan total count such a file
    // once when two items hold it (as `du` does across its arguments).
    std::vector<platform::LinkedFile> linked_files;
};

struct JunkCategory {
    std::string id;
    std::string name;
    std::string description;
    std::string icon;
    uint64_t size = 0;
    uint64_t file_count = 0;
    std::vector<JunkItem> items;
    bool safe_to_delete = false;
};

struct JunkScanResult {
    std::vector<JunkCategory> categories;
    uint64_t total_size = 0;
    uint64_t total_files = 0;
};

void to_json(Json& j, const JunkItem& item);
void to_json(Json& j, const JunkCategory& category);
void to_json(Json& j, const JunkScanResult& result);

}  // namespace pelmora::junk
