/*
 * Reopens a file the walk listed and accepts it only while the open descriptor's facts still show
 * a regular file of the walked size and, where the inode is known, the same device and inode.
 * walked_facts rebuilds a FileFacts from the walk's record alone, for files never opened.
 * open_unchanged adds a check of the whole-second modification time against facts taken earlier.
 * After reading, unchanged_since checks the open file again, and still_listed stats the path again
 * to confirm it still names that file.
 */
#include "duplicates/walked_file.hpp"

#include <fcntl.h>

#include <utility>

namespace pelmora::duplicates {

namespace {

bool same_as_walked(const FileFacts& now, const Candidate& walked) {
    // An inode of 0 means unknown, so only the type and size can be checked.
    bool same_file = walked.inode == 0 || (now.ino == walked.inode && now.dev == walked.device);
    return now.type == platform::EntryType::Regular && now.size == walked.size && same_file;
}

}  // namespace

std::optional<Opened> open_as_walked(const Candidate& walked) {
    // Only an entry that was itself a link follows a final link; otherwise a link put in place of
    // the file fails to open.
    ContentFile in(walked.path.c_str(), walked.is_link ? LastLink::Follow : LastLink::Refuse);
    if (!in.is_open()) return std::nullopt;
    auto facts = in.facts();
    if (!facts || !same_as_walked(*facts, walked)) return std::nullopt;
    return Opened{std::move(in), *facts};
}

FileFacts walked_facts(const Candidate& walked) {
    constexpr int64_t kNs = 1'000'000'000;
    FileFacts facts;
    facts.type = platform::EntryType::Regular;
    facts.size = walked.size;
    facts.dev = walked.device;
    facts.ino = walked.inode;
    facts.mtime_ns = walked.mtime_ns;
    facts.ctime_ns = walked.ctime_ns;
    // Whole seconds, rounded down as the system gives them.
    facts.mtime = walked.mtime_ns / kNs - (walked.mtime_ns % kNs < 0 ? 1 : 0);
    facts.atime = walked.atime;
    facts.btime = walked.btime;
    return facts;
}

std::optional<ContentFile> open_unchanged(const Candidate& walked, const FileFacts& before) {
    auto opened = open_as_walked(walked);
    // Only whole seconds are compared, not the nanosecond times.
    if (!opened || opened->facts.mtime != before.mtime) return std::nullopt;
    return std::move(opened->in);
}

bool unchanged_since(const ContentFile& in, const FileFacts& before) {
    auto now = in.facts();
    return now && now->size == before.size && now->mtime == before.mtime;
}

bool still_listed(const Candidate& walked, const FileFacts& before) {
    // The path is looked up from the working directory, with the link handling chosen by the
    // walk's is_link.
    auto now = platform::stat_at(AT_FDCWD, walked.path.c_str(), walked.is_link);
    return now && now->dev == before.dev && now->ino == before.ino && now->size == before.size &&
           now->mtime == before.mtime;
}

}  // namespace pelmora::duplicates
