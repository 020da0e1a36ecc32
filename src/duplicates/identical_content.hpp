#pragma once
// Finding files with byte-identical content among candidates, by the SHA-256
// digest of the whole content, while reading as little as possible: only sizes
// that occur more than once are read; a first block decides which of those can
// still match; only those are read on to the end, each byte once (the digest
// state goes on after the first block); a file named by several paths (hard
// links, links to a file) is read once for all of them. Files are read in
// parallel across the cores.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "duplicates/content_reader.hpp"
#include "duplicates/sha256.hpp"

namespace pelmora::duplicates {

struct Candidate {
    std::string path;  // as the walk produced it
    uint64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;  // 0 when unknown: the path then shares no reading with another
};

struct IdenticalMember {
    size_t candidate = 0;  // index into the candidate list
    FileFacts facts;       // read from the file after its content was digested
};

struct IdenticalSet {
    Digest digest{};
    std::vector<IdenticalMember> members;  // two or more, in candidate order
};

// Bytes of the first block compared before a file is read to the end.
inline constexpr size_t kFirstBlockBytes = 4096;

// Every digest shared by two or more candidates of equal size, ordered by the
// first candidate of each set. Files that cannot be opened or read are left
// out without a message.
std::vector<IdenticalSet> find_identical_content(const std::vector<Candidate>& candidates);

}  // namespace pelmora::duplicates
