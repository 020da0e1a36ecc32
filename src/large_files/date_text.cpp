#include "large_files/date_text.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace pelmora::large_files {

std::string date_text(uint64_t seconds) {
    constexpr uint64_t kYear = 31'536'000;
    constexpr uint64_t kDay = 86'400;
    uint64_t year = 1970 + seconds / kYear;
    uint64_t day_of_year = (seconds / kDay) % 365;
    uint64_t month = std::min<uint64_t>(day_of_year / 30, 11) + 1;
    uint64_t day = day_of_year % 30 + 1;
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

uint64_t epoch_seconds(std::optional<int64_t> seconds) {
    return seconds && *seconds > 0 ? static_cast<uint64_t>(*seconds) : 0;
}

std::string date_text_or_unknown(std::optional<int64_t> seconds) {
    return seconds ? date_text(epoch_seconds(seconds)) : std::string("Unknown");
}

}  // namespace pelmora::large_files
