#include "overview/format_bytes.hpp"

#include <fmt/format.h>

namespace pelmora::overview {

std::string format_bytes(uint64_t bytes) {
    constexpr uint64_t KB = 1000, MB = KB * 1000, GB = MB * 1000, TB = GB * 1000;
    // The unit is picked from the integer count before rounding, so a count
    // just below a threshold prints as 1000.00 of the smaller unit.
    double value = static_cast<double>(bytes);
    if (bytes >= TB) return fmt::format("{:.2f} TB", value / 1e12);
    if (bytes >= GB) return fmt::format("{:.2f} GB", value / 1e9);
    if (bytes >= MB) return fmt::format("{:.2f} MB", value / 1e6);
    if (bytes >= KB) return fmt::format("{:.2f} KB", value / 1e3);
    return fmt::format("{} B", bytes);
}

}  // namespace pelmora::overview
