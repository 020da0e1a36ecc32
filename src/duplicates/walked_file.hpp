#pragma once
// A file as the walk saw it, opened again for reading only while it is still
// that file: the same regular file (device, inode) of the same size.
#include <cstdint>
#include <optional>
#include <string>

#include "duplicates/content_reader.hpp"

namespace pelmora::duplicates {

struct Candidate {
    std::string path;  // as the walk produced it
    uint64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;       // 0 when unknown: the path then shares no reading with another
    int64_t mtime_ns = 0;     // as the walk saw them: what a stored print must match
    int64_t ctime_ns = 0;
    // Seconds since 1970, as the walk saw them: the facts of a file settled
    // from its stored print, which is never opened.
    std::optional<int64_t> atime{};
    std::optional<int64_t> btime{};
    bool is_link = false;     // the walked entry was a symbolic link to the file
    bool under_link = false;  // a folder on the way was reached through a symbolic link
};

// The facts of `walked` as the walk saw them.
FileFacts walked_facts(const Candidate& walked);

// A file opened again as the walk saw it, with what it was like before reading.
struct Opened {
    ContentFile in;
    FileFacts facts;
};

// Opens `walked` and checks that it is still the regular file the walk saw;
// a link, pipe or device put in its place, or a file of another size, is
// never read. Only a path whose walked entry was itself a link follows one.
std::optional<Opened> open_as_walked(const Candidate& walked);

// As open_as_walked, for a file read before: also refused when its
// modification time is no longer the one in `before`.
std::optional<ContentFile> open_unchanged(const Candidate& walked, const FileFacts& before);

// False when the file changed while it was read (in length or content, as far
// as its modification time tells).
bool unchanged_since(const ContentFile& in, const FileFacts& before);

// The walked path still names the file read, and it is as it was before
// (length, modification time): a file moved over the path while the old one
// was being read is not what the path holds now. One look at the path tells
// both, as it names the very file that was open.
bool still_listed(const Candidate& walked, const FileFacts& before);

}  // namespace pelmora::duplicates
