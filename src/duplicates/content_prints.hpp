#pragma once
// What the duplicate scan can know of a file's content without reading it,
// and what it learns by reading: the link between the scan and the
// fingerprint store (stored_prints.hpp), which the scan itself knows nothing of.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "duplicates/content_reader.hpp"
#include "duplicates/fast_hash.hpp"
#include "duplicates/sha256.hpp"
#include "duplicates/walked_file.hpp"

namespace pelmora::duplicates {

struct ContentPrint {
    Hash128 head{};                // fast hash of the first block (of the whole, for files of one block)
    Hash128 tail{};                // fast hash of the last block, for files beyond one block
    std::optional<Digest> digest;  // SHA-256 of the whole content, once it was read whole
};

struct PrintLedger {
    // Calls `known(i, print)` for each of `files` whose print, as the walk
    // saw the file, is known. Asked once, for every distinct file of a
    // shared size together, before any reading.
    using Known = std::function<void(size_t, ContentPrint)>;
    std::function<void(std::span<const Candidate* const> files, const Known& known)> look_up;
    // What was read of a file, as it was when opened (before any of its
    // content). Told after all reading, on one thread.
    std::function<void(const FileFacts&, const ContentPrint&)> learn;
    // Distinct files of shared sizes whose content was read, and those
    // settled from a known print without reading.
    uint64_t files_read = 0;
    uint64_t files_from_store = 0;
};

}  // namespace pelmora::duplicates
