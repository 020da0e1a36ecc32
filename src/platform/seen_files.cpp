#include "platform/seen_files.hpp"

namespace pelmora::platform {

bool SeenFiles::first_sight_of_linked(const FileStat& st) {
    Shard& shard = shards_[(st.ino ^ (st.ino >> 17)) % shards_.size()];
    std::lock_guard lock(shard.mu);
    return shard.bytes.emplace(FileId{st.dev, st.ino}, st.size).second;
}

std::vector<LinkedFile> SeenFiles::linked_files() {
    std::vector<LinkedFile> out;
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.mu);
        for (const auto& [id, bytes] : shard.bytes) out.push_back({id, bytes});
    }
    return out;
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
