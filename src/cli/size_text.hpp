#pragma once
// Sizes typed on the command line: "100M", "1.5G", "500K", "4096". Units are
// decimal (K = 1000, M = 1000², G = 1000³, T = 1000⁴), the units the program
// prints sizes in, so a size read back from the output means what it shows.
#include <cstdint>
#include <string_view>

#include "base/reply.hpp"

namespace pelmora::cli {

// Digits, an optional fraction and an optional unit letter (any case, with
// or without a trailing B). A fraction of a byte is dropped. Fails with a
// message naming the text for anything else, and for sizes beyond 64 bits.
Result<uint64_t> parse_size(std::string_view text);

}  // namespace pelmora::cli
