#pragma once
// The storage overview's records, each with one JSON conversion whose keys
// follow the declared field order.
#include <cstdint>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::overview {

struct DiskInfo {
    std::string name;
    std::string mount_point;
    uint64_t total_space = 0;
    uint64_t available_space = 0;
    uint64_t used_space = 0;
    double usage_percent = 0.0;
};

struct DirectoryInfo {
    std::string path;
    std::string name;
    uint64_t size = 0;
    uint64_t file_count = 0;
    bool is_dir = false;
    std::vector<DirectoryInfo> children;
};

struct CategoryBreakdown {
    std::string name;
    uint64_t size = 0;
    uint64_t file_count = 0;
    std::string color;
    std::string icon;
    std::string path;
};

void to_json(Json& j, const DiskInfo& d);
void to_json(Json& j, const DirectoryInfo& d);
void to_json(Json& j, const CategoryBreakdown& c);

}  // namespace pelmora::overview
