#pragma once
// The files one scan has counted, so that a file with several names (hard
// links) counts once, as `du` counts it. Only files with more than one name
// are remembered: a file with one name costs a comparison and nothing else.
// Safe to share between the threads of a parallel walk.
#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/dir_entries.hpp"

namespace pelmora::platform {

// One file, whatever names it has.
struct FileId {
    uint64_t dev = 0;
    uint64_t ino = 0;
    bool operator==(const FileId&) const = default;
};
struct FileIdHash {
    size_t operator()(const FileId& id) const {
        return std::hash<uint64_t>()(id.ino * 0x9E3779B97F4A7C15ull ^ id.dev);
    }
};

// A file with several names and the bytes a measure counted for it.
struct LinkedFile {
    FileId id;
    uint64_t bytes = 0;
};

class SeenFiles {
public:
    // True the first time a file is offered; a file with one name always is.
    // Which of a file's names comes first in a parallel walk is the one a
    // thread reaches first: the totals never depend on it.
    bool first_sight(const FileStat& st) {
        if (st.nlink <= 1) return true;
        return first_sight_of_linked(st);
    }

    // The files with several names met so far, so that measures kept apart
    // (one per listed item) can still be summed with each file counted once.
    std::vector<LinkedFile> linked_files();

private:
    // Locks split by inode, so threads that meet linked files rarely wait on each other.
    struct Shard {
        std::mutex mu;
        std::unordered_map<FileId, uint64_t, FileIdHash> bytes;
    };

    bool first_sight_of_linked(const FileStat& st);

    std::array<Shard, 16> shards_;
};

// What removing names frees, over one deletion request: a file with several
// names frees its space only when its last name goes, so its bytes count at
// the name that completes the set (with a name left elsewhere, never). A move
// to the Trash is counted the same way: what emptying the Trash would free.
// Safe to share between the threads of a parallel walk.
class FreedFiles {
public:
    // The bytes freed by removing the name whose metadata is `st`.
    uint64_t bytes_freed_by(const FileStat& st);

private:
    std::mutex mu_;
    // Names not yet removed, per file met with several names.
    std::unordered_map<FileId, uint64_t, FileIdHash> names_left_;
};

}  // namespace pelmora::platform
