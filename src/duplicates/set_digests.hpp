#pragma once
// The SHA-256 that names each set of identical files (its `hash` and `id`),
// taken once the sets are known: one file of each set, read again, many
// files side by side so the digests come out of one vector of lanes. Files
// confirmed a moment ago are still in memory, so this reading costs little
// next to the digests themselves.
#include <optional>
#include <vector>

#include "base/file_scan_progress.hpp"
#include "duplicates/sha256.hpp"
#include "duplicates/walked_file.hpp"

namespace pelmora::duplicates {

// A file of a set and what it was like when it was compared.
struct DigestSource {
    const Candidate* walked = nullptr;
    FileFacts facts;
};

struct SetDigest {
    std::optional<Digest> digest;  // none where no file of the set reads as it was
    // The set's first files that no longer read as they were compared, and
    // so are no longer known to hold the content.
    size_t changed = 0;
};

// For each set, the digest of the content its files share, read from the
// first of its files that still reads as it was. Gives no digests once
// `control` is cancelled.
std::vector<SetDigest> shared_digests(const std::vector<std::vector<DigestSource>>& sets,
                                      const ScanControl& control);

}  // namespace pelmora::duplicates
