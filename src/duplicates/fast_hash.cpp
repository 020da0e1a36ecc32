/*
 * Owns an xxHash XXH3 128-bit streaming state and turns its results into Hash128, low half first;
 * fast_hash covers a buffer already in memory in one call.
 */
#include "duplicates/fast_hash.hpp"

#include <xxhash.h>

#include <new>
#include <utility>

namespace pelmora::duplicates {

namespace {

Hash128 from_xxh(XXH128_hash_t h) {
    return {h.low64, h.high64};
}

}  // namespace

// A state that cannot be allocated or reset throws std::bad_alloc, so a newly constructed FastHash
// holds a ready state.
FastHash::FastHash() : state_(XXH3_createState()) {
    if (state_ == nullptr || XXH3_128bits_reset(state_) != XXH_OK) {
        XXH3_freeState(state_);
        throw std::bad_alloc();
    }
}

FastHash::~FastHash() {
    XXH3_freeState(state_);
}

FastHash::FastHash(FastHash&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

FastHash& FastHash::operator=(FastHash&& other) noexcept {
    if (this != &other) {
        XXH3_freeState(state_);
        state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
}

void FastHash::update(const void* data, size_t length) {
    XXH3_128bits_update(state_, data, length);
}

Hash128 FastHash::peek() const {
    return from_xxh(XXH3_128bits_digest(state_));
}

// Starts from a fresh reset state, then overwrites it with this one's, so both go on independently
// from the same bytes.
FastHash FastHash::copy() const {
    FastHash other;
    XXH3_copyState(other.state_, state_);
    return other;
}

Hash128 fast_hash(const void* data, size_t length) {
    return from_xxh(XXH3_128bits(data, length));
}

}  // namespace pelmora::duplicates
