#pragma once
// `pelmora usage --changes`: the folder's entries beside their growth since
// the previous remembered scan of the same folder, and the order by growth.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "base/reply.hpp"

namespace pelmora::cli {

// An entry's `previous_size`; nullopt when it has none.
std::optional<uint64_t> previous_size_of(const Json& entry);

// An entry's change as text: "+1.20 GB", "-300.00 MB", "0 B", or "new" when
// the earlier scan did not hold it.
std::string change_text(uint64_t size, std::optional<uint64_t> previous);

// A scan time (milliseconds since 1970) as people read it in local time:
// "12 December, 14:02", with the year when it is not this one
// ("12 December 2025, 14:02").
std::string scan_time_text(int64_t time_ms, std::time_t now = std::time(nullptr));

// Each folder's entries ordered by growth, most first (an entry new since
// counts all its size as growth); ties keep their order.
Json sorted_by_change(Json answer);

}  // namespace pelmora::cli
