#include "platform/seen_files.hpp"

namespace pelmora::platform {

bool SeenFiles::first_sight_of_linked(uint64_t dev, uint64_t ino) {
    Shard& shard = shards_[(ino ^ (ino >> 17)) % shards_.size()];
    std::lock_guard lock(shard.mu);
    return shard.ids.insert(FileId{dev, ino}).second;
}

}  // namespace pelmora::platform
