#pragma once
// Year-month-day text of a time: its UTC calendar date. The interface shows
// these strings as they are and compares them as strings.
#include <cstdint>
#include <optional>
#include <string>

namespace pelmora::large_files {

// Text for `seconds` since 1970-01-01 00:00:00 UTC, e.g. 1,700,000,000 -> "2023-11-14".
std::string date_text(uint64_t seconds);

// Seconds since the epoch as the system gives them; a time before 1970 or
// none at all counts as 0.
uint64_t epoch_seconds(std::optional<int64_t> seconds);

// date_text of the time, or "Unknown" when the system gave none.
std::string date_text_or_unknown(std::optional<int64_t> seconds);

}  // namespace pelmora::large_files
