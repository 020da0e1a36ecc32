#pragma once
// XXH3-128 of file contents: fast enough that reading, not hashing, bounds
// the duplicate scan, but not collision-proof, so equal hashes only say which
// files are worth comparing byte for byte. A state can be asked for the hash
// of what it has seen so far and then go on, so a file's first block is read
// once for both the quick comparison and the whole-content hash.
#include <compare>
#include <cstddef>
#include <cstdint>

struct XXH3_state_s;

namespace pelmora::duplicates {

struct Hash128 {
    uint64_t low = 0;
    uint64_t high = 0;
    auto operator<=>(const Hash128&) const = default;
};

class FastHash {
public:
    FastHash();
    ~FastHash();
    FastHash(FastHash&& other) noexcept;
    FastHash& operator=(FastHash&& other) noexcept;
    FastHash(const FastHash&) = delete;
    FastHash& operator=(const FastHash&) = delete;

    void update(const void* data, size_t length);
    // Hash of the bytes fed so far; the state goes on unchanged.
    Hash128 peek() const;
    // A second state that has seen the same bytes, to go on with other ones.
    FastHash copy() const;

private:
    XXH3_state_s* state_ = nullptr;
};

Hash128 fast_hash(const void* data, size_t length);

// What the scan makes of each fast hash before comparing hashes: the hash
// itself, unless a test makes hashes collide.
using FastHashSeam = Hash128 (*)(const Hash128& hash);

inline Hash128 seen_through(FastHashSeam seam, const Hash128& hash) {
    return seam ? seam(hash) : hash;
}

}  // namespace pelmora::duplicates
