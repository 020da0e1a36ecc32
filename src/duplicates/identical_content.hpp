#pragma once
// Finding files with byte-identical content among candidates while reading
// as little as possible: only sizes that occur more than once are read; the
// first and last blocks decide which of those can still match; only those are
// read whole, compared byte for byte in step with one another (see
// byte_comparison.hpp), and each set found gets the SHA-256 of its content.
// Paths that name one file (hard links, links to a file, a folder reached
// twice) count as that one file: it is read once and never matches itself.
// Files are read in parallel across the cores.
//
// A file is read only while it is still what the walk saw: the same regular
// file (device, inode) of the same size, and only up to that size; a file
// replaced, grown, shrunk or rewritten since then is left out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/file_scan_progress.hpp"
#include "duplicates/content_prints.hpp"
#include "duplicates/fast_hash.hpp"
#include "duplicates/sha256.hpp"
#include "duplicates/walked_file.hpp"

namespace pelmora::duplicates {

// One distinct file of a set, under the path it is listed by: of the paths
// that name it, the first found that no link leads to (else the first found).
struct IdenticalMember {
    size_t candidate = 0;  // index into the candidate list
    FileFacts facts;       // read from the open file before any of its content
};

struct IdenticalSet {
    Digest digest{};                       // SHA-256 of the content
    std::vector<IdenticalMember> members;  // two or more distinct files, in candidate order
};

// Bytes of the first and of the last block compared before a file is read to the end.
inline constexpr size_t kFirstBlockBytes = 4096;

// Every content shared by two or more distinct files of equal size, ordered
// by the first candidate of each set. Files that cannot be opened or read, or
// that changed since the walk, are left out without a message. Reading stops
// between chunks once `control` is cancelled (the sets found are then
// incomplete); bytes to read and bytes read go to its progress (each byte
// once, however often it is read).
//
// With a `ledger`, files whose print it knows are not read for what the print
// tells: the first and last blocks, and the whole content where it holds a
// digest (such files are grouped by that digest, and a set that mixes them
// with files read now is formed by comparing those with one file of the
// digest's group). The sets are the same as without it. What was read goes
// back to the ledger, with a digest for each file that ended in a set and
// for each file read whole that matched none (read once more for it), so
// the next scan need compare neither again.
std::vector<IdenticalSet> find_identical_content(const std::vector<Candidate>& candidates,
                                                 const ScanControl& control = {},
                                                 FastHashSeam seam = nullptr, PrintLedger* ledger = nullptr);

}  // namespace pelmora::duplicates
