/*
 * Supports `usage --changes`. It reads an entry's previous size, formats the change and the scan
 * time, and orders the children by growth. growth_of, the sort key, subtracts the previous size (0
 * when absent) from the current one in 128 bits.
 */
#include "cli/usage_changes.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "cli/json_fields.hpp"

namespace pelmora::cli {
namespace {

// Growth in bytes (exact: 128 bits hold any difference); an entry new since grew by all it holds.
__int128 growth_of(const Json& entry) {
    const uint64_t size = count_at(entry, "size");
    // A size of 100 with a previous size of 150 gives −50. With no previous size the growth is
    // 100.
    return static_cast<__int128>(size) - static_cast<__int128>(previous_size_of(entry).value_or(0));
}

}  // namespace

std::optional<uint64_t> previous_size_of(const Json& entry) {
    auto found = entry.find("previous_size");
    if (found == entry.end() || !found->is_number_integer()) return std::nullopt;
    // A negative or non-integer value counts as no previous size.
    if (!found->is_number_unsigned() && found->get<int64_t>() < 0) return std::nullopt;
    return found->get<uint64_t>();
}

std::string change_text(uint64_t size, std::optional<uint64_t> previous) {
    if (!previous) return "new";
    if (size == *previous) return "0 B";
    // The sign is written separately, so size_text only ever gets the difference as an unsigned
    // amount.
    return size > *previous ? "+" + size_text(size - *previous) : "-" + size_text(*previous - size);
}

std::string scan_time_text(int64_t time_ms, std::time_t now) {
    const std::time_t at = static_cast<std::time_t>(time_ms / 1000);
    std::tm then{}, today{};
    // If either time cannot be converted, the raw milliseconds are returned as text.
    if (!localtime_r(&at, &then) || !localtime_r(&now, &today)) return std::to_string(time_ms);
    char text[64];
    // The year is shown only when the scan was not made in the current local year.
    const char* format = then.tm_year == today.tm_year ? "%d %B, %H:%M" : "%d %B %Y, %H:%M";
    if (std::strftime(text, sizeof text, format, &then) == 0) return std::to_string(time_ms);
    std::string shown(text);
    if (shown.starts_with('0')) shown.erase(0, 1);  // "2 December", not "02 December"
    return shown;
}

Json sorted_by_change(Json answer) {
    auto children = answer.find("children");
    if (children == answer.end() || !children->is_array()) return answer;
    // Nested children are sorted first, then each list is sorted stably by growth, largest first,
    // so equal growths keep their order.
    for (Json& child : *children) child = sorted_by_change(std::move(child));
    std::stable_sort(children->begin(), children->end(),
                     [](const Json& a, const Json& b) { return growth_of(a) > growth_of(b); });
    return answer;
}

}  // namespace pelmora::cli
