#pragma once
// What the duplicate scan can know of a file's content without reading it,
// and what it learns by reading: the link between the scan and the
// fingerprint store (stored_prints.hpp), which the scan itself knows nothing of.
#include <cstdint>
#include <functional>
#include <optional>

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
    // The print of a file as the walk saw it, when one is known. Asked once
    // per distinct file of a shared size, before any reading, on one thread.
    std::function<std::optional<ContentPrint>(const Candidate&)> look_up;
    // What was read of a file, as it was when opened (before any of its
    // content). Told after all reading, on one thread.
    std::function<void(const FileFacts&, const ContentPrint&)> learn;
    // Distinct files of shared sizes whose content was read, and those
    // settled from a known print without reading.
    uint64_t files_read = 0;
    uint64_t files_from_store = 0;
};

}  // namespace pelmora::duplicates
