#include "large_files/date_text.hpp"

#include <fmt/format.h>

namespace pelmora::large_files {
namespace {

struct CivilDate {
    uint64_t year;
    unsigned month;  // 1-12
    unsigned day;    // 1-31
};

// Proleptic Gregorian date of a day count since 1970-01-01, in unsigned
// arithmetic so every uint64_t time has its date (std::chrono's year stops
// at 32767). Years are counted from March, so a leap day is the last day of
// its year and needs no case of its own.
CivilDate civil_from_days(uint64_t days_since_epoch) {
    constexpr uint64_t kDaysFromMarch0000 = 719'468;  // 0000-03-01 to 1970-01-01
    constexpr uint64_t kEraDays = 146'097;            // 400 Gregorian years
    const uint64_t z = days_since_epoch + kDaysFromMarch0000;
    const uint64_t era = z / kEraDays;
    const uint64_t day_of_era = z - era * kEraDays;
    const uint64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
    const uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const uint64_t month_from_march = (5 * day_of_year + 2) / 153;
    const auto day = static_cast<unsigned>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    const auto month =
        static_cast<unsigned>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    const uint64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

}  // namespace

std::string date_text(uint64_t seconds) {
    const CivilDate date = civil_from_days(seconds / 86'400);
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

uint64_t epoch_seconds(std::optional<int64_t> seconds) {
    return seconds && *seconds > 0 ? static_cast<uint64_t>(*seconds) : 0;
}

std::string date_text_or_unknown(std::optional<int64_t> seconds) {
    return seconds ? date_text(epoch_seconds(seconds)) : std::string("Unknown");
}

}  // namespace pelmora::large_files
