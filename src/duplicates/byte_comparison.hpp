#pragma once
// The last word on duplicates: files that may be alike (equal size, first and
// last blocks) are compared byte for byte, so no hash collision ever makes a
// set. Every file is read in step with the first (the lead), several files to
// one reading of the lead. That one reading is usually all:
// a file that turns out to differ from the lead is read on to its end for a
// fast hash of its whole content, and only files whose hashes then agree are
// compared again among themselves.
#include <optional>
#include <span>
#include <vector>

#include "base/file_scan_progress.hpp"
#include "duplicates/fast_hash.hpp"
#include "duplicates/sha256.hpp"
#include "duplicates/walked_file.hpp"

namespace pelmora::duplicates {

// A file opened once already: where it is and what it was like then.
struct ReadFile {
    const Candidate* walked = nullptr;
    FileFacts facts;
    // Still open from that first opening (at any position), so it need not be
    // opened again; closed once compared.
    std::optional<ContentFile> open;
    // Its leading bytes already counted as hashed in the progress figures;
    // raised as it is read further, so each byte counts once.
    uint64_t counted = 0;
};

struct EqualFiles {
    std::vector<size_t> files;  // two or more positions in the list given, lead first
    // SHA-256 of the content, taken on the way for files of at least
    // kDigestWhileComparing bytes; shorter ones are left to a later pass.
    std::optional<Digest> digest;
};

// Files compared with one reading of the lead.
inline constexpr size_t kComparedAtOnce = 32;
// The most files one comparison holds open at a time: the lead and a batch,
// and a second batch while a lead that failed gives way to the next.
inline constexpr size_t kMostOpenPerComparison = 2 * kComparedAtOnce + 2;
// Files this long are digested while compared: read again later, they might
// no longer be in memory.
inline constexpr uint64_t kDigestWhileComparing = 1 << 20;

// Splits `files` (all of one size) into sets of byte-identical content. A
// file that can no longer be read as it was, or that changed while read, is
// left out; a lead that fails gives way to the next. Bytes read for the first
// time go to `control`'s progress. Gives nothing once `control` is cancelled
// (checked between chunks). `seam` stands between each whole-content hash and
// its use, for tests.
std::vector<EqualFiles> split_by_bytes(std::span<ReadFile> files, const ScanControl& control,
                                       FastHashSeam seam = nullptr);

}  // namespace pelmora::duplicates
