#pragma once
// Adding sizes that come from outside the program (a tool's output, a file
// system's figures): a total that cannot be held stays at the largest value
// instead of wrapping around to a small one.
#include <cstdint>
#include <limits>

namespace pelmora {

constexpr uint64_t saturating_add(uint64_t a, uint64_t b) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    return b > kMax - a ? kMax : a + b;
}

}  // namespace pelmora
