#pragma once
#include <cstdint>
#include <string>

namespace pelmora::disk_explorer {

// Decimal digits with "," between groups of three: 1234567 -> "1,234,567".
std::string format_number(uint64_t n);

}  // namespace pelmora::disk_explorer
