#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::cleanup {

// The answer of delete_files.
struct DeleteResult {
    uint64_t deleted_count = 0;
    uint64_t deleted_size = 0;
    std::vector<std::string> failed;  // "{path as received}: {system error text}"
    // Paths, as received, that went to the Trash (what an undo restores);
    // empty for a permanent removal.
    std::vector<std::string> trashed;
};

void to_json(Json& j, const DeleteResult& r);

}  // namespace pelmora::cleanup
