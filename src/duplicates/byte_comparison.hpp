#pragma once
// The last word on duplicates: files whose fast hashes agree are compared
// byte for byte, so a hash collision never makes a set. Every file is compared
// with the first (the lead) while both are read in step, several files to one
// reading of the lead, and the lead's SHA-256 is taken on the way: the one
// cryptographic digest a confirmed set needs.
#include <span>
#include <vector>

#include "base/file_scan_progress.hpp"
#include "duplicates/sha256.hpp"
#include "duplicates/walked_file.hpp"

namespace pelmora::duplicates {

// A file read once already: where it is and what it was like then.
struct ReadFile {
    const Candidate* walked = nullptr;
    FileFacts facts;
};

struct EqualFiles {
    Digest digest{};            // SHA-256 of the content
    std::vector<size_t> files;  // two or more positions in the list given, lead first
};

// Splits `files` (all of one size) into sets of byte-identical content: the
// files equal to the first form a set, those that differ are compared again
// among themselves. A file that can no longer be read as it was, or that
// changed while read, is left out; a lead that fails gives way to the next.
// Gives nothing once `control` is cancelled (checked between chunks).
std::vector<EqualFiles> split_by_bytes(std::span<const ReadFile> files, const ScanControl& control);

}  // namespace pelmora::duplicates
