#include "platform/seen_files.hpp"

namespace pelmora::platform {

bool SeenFiles::first_sight_of_linked(uint64_t dev, uint64_t ino) {
    Shard& shard = shards_[(ino ^ (ino >> 17)) % shards_.size()];
    std::lock_guard lock(shard.mu);
    return shard.ids.insert(FileId{dev, ino}).second;
}

uint64_t FreedFiles::bytes_freed_by(const FileStat& st) {
    std::lock_guard lock(mu_);
    const FileId id{st.dev, st.ino};
    auto it = names_left_.find(id);
    if (it == names_left_.end()) {
        // A permanent removal earlier in the request has already lowered the
        // link count of a file met before, so only a file never met is judged by it.
        if (st.nlink <= 1) return st.size;
        names_left_.emplace(id, st.nlink - 1);
        return 0;
    }
    if (--it->second > 0) return 0;
    names_left_.erase(it);
    return st.size;
}

}  // namespace pelmora::platform
