#pragma once
#include <cstdint>
#include <string>

namespace pelmora::overview {

// Decimal units, two decimals ("1.50 KB"); plain integer below 1000 ("999 B").
std::string format_bytes(uint64_t bytes);

}  // namespace pelmora::overview
