#pragma once
// Shared pieces of the junk scan's diagnostic records.
#include <cstdint>

namespace pelmora::junk {

inline constexpr const char* kLogTarget = "pelmora_lib::junk";

// Sizes in records: bytes over 1024^3 or 1024^2, at full double precision.
inline double gib(uint64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0);
}
inline double mib(uint64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace pelmora::junk
