// Date texts of listed files: the UTC calendar date of a time.
#include "large_files/date_text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace pelmora::large_files {
namespace {

constexpr uint64_t kDay = 86'400;

TEST(DateText, KnownCalendarDates) {
    struct Case {
        uint64_t seconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01"},
        {kDay - 1, "1970-01-01"},
        {1'677'628'800, "2023-03-01"},      // 2023-03-01 00:00
        {1'677'628'800 - 1, "2023-02-28"},  // the second before it
        {1'700'000'000, "2023-11-14"},
        {1'709'164'800, "2024-02-29"},  // leap day
        {1'709'164'800 + kDay, "2024-03-01"},
        {951'782'400, "2000-02-29"},           // leap day of a year divisible by 400
        {4'107'542'400 - kDay, "2100-02-28"},  // 2100 is no leap year
        {4'107'542'400, "2100-03-01"},
        {2'147'483'647, "2038-01-19"},  // the last time a 32-bit count holds
        {253'402'214'400 + kDay - 1, "9999-12-31"},
        {253'402'214'400 + kDay, "10000-01-01"},
        {UINT64_MAX, "584554051223-11-09"},
    };
    for (const Case& c : cases) EXPECT_EQ(date_text(c.seconds), c.text) << c.seconds;
}

// Every day's first and last second from 1970 to 2500 against the standard
// library's civil calendar.
TEST(DateText, AgreesWithTheCivilCalendarDayByDay) {
    using namespace std::chrono;
    const auto last = sys_days{year{2500} / January / 1};
    int mismatches = 0;
    for (auto day = sys_days{year{1970} / January / 1}; day < last && mismatches < 5; day += days{1}) {
        const year_month_day ymd{day};
        char expected[16];
        std::snprintf(expected, sizeof expected, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        const auto first_second = static_cast<uint64_t>(day.time_since_epoch().count()) * kDay;
        for (uint64_t s : {first_second, first_second + kDay - 1}) {
            if (date_text(s) == expected) continue;
            ADD_FAILURE() << s << ": " << date_text(s) << " instead of " << expected;
            ++mismatches;
        }
    }
}

TEST(DateText, TimesBeforeTheEpochCountAsZeroAndMissingTimesAreUnknown) {
    EXPECT_EQ(epoch_seconds(-5), 0u);
    EXPECT_EQ(epoch_seconds(std::nullopt), 0u);
    EXPECT_EQ(epoch_seconds(1'700'000'000), 1'700'000'000u);
    EXPECT_EQ(date_text_or_unknown(-100), "1970-01-01");
    EXPECT_EQ(date_text_or_unknown(std::nullopt), "Unknown");
}

}  // namespace
}  // namespace pelmora::large_files
