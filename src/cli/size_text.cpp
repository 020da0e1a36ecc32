/*
 * Reads a size typed on the command line: decimal digits, an optional fraction, then an optional
 * unit. It computes in 128-bit integers so that overflow can be checked instead of wrapping. The
 * fraction is kept as an integer with a power-of-ten scale, and the bytes are whole × unit plus
 * fraction × unit / scale.
 */
#include "cli/size_text.hpp"

#include <cctype>
#include <limits>
#include <optional>
#include <string>

namespace pelmora::cli {
namespace {

// The text is lowercased, and a two-letter unit loses its trailing "b", so "KB", "kb" and "K" all
// give 1000. An empty unit or "b" means bytes.
std::optional<unsigned __int128> unit_of(std::string_view unit) {
    std::string lower;
    for (char c : unit) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() == 2 && lower[1] == 'b') lower.pop_back();
    if (lower.empty() || lower == "b") return 1;
    if (lower == "k") return 1'000;
    if (lower == "m") return 1'000'000;
    if (lower == "g") return 1'000'000'000;
    if (lower == "t") return 1'000'000'000'000;
    return std::nullopt;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

Result<uint64_t> parse_size(std::string_view text) {
    auto invalid = [&] {
        return fail("invalid size '" + std::string(text) +
                    "' (expected a number of bytes or e.g. 500K, 100M, 1.5G)");
    };
    size_t i = 0;
    unsigned __int128 whole = 0;
    unsigned __int128 fraction = 0;
    unsigned __int128 scale = 1;  // 10 to the number of fraction digits
    // Stopping at ten times the 64-bit maximum keeps whole × unit within 128 bits, even for long
    // digit strings. Values between the maximum and this cap fail at the final check instead.
    constexpr unsigned __int128 kCap =
        static_cast<unsigned __int128>(std::numeric_limits<uint64_t>::max()) * 10;
    // Counts the digits of both parts, so ".5K" gives 500, while "." and "K" fail.
    size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++digits) {
        whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
        if (whole > kCap) return fail("size '" + std::string(text) + "' is too large");
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && is_digit(text[i]); ++i, ++digits) {
            // Digits past the eighteenth cannot change a 64-bit byte count.
            if (scale >= 1'000'000'000'000'000'000ull) continue;
            fraction = fraction * 10 + static_cast<unsigned>(text[i] - '0');
            scale *= 10;
        }
    }
    if (digits == 0) return invalid();
    auto unit = unit_of(text.substr(i));
    if (!unit) return invalid();
    // For "1.5G": whole 1, fraction 5, scale 10, giving 1e9 + 5 × 1e9 / 10 = 1,500,000,000. For
    // "1.0005K": 1000 + 5 × 1000 / 10000 = 1000, because the division drops the fraction of a
    // byte.
    unsigned __int128 bytes = whole * *unit + fraction * *unit / scale;
    if (bytes > std::numeric_limits<uint64_t>::max())
        return fail("size '" + std::string(text) + "' is too large");
    return static_cast<uint64_t>(bytes);
}

}  // namespace pelmora::cli
