#include "junk/docker_size.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "junk/tool_text.hpp"

namespace pelmora::junk {
namespace {

constexpr std::array<std::pair<std::string_view, double>, 4> kUnitFactors = {{
    {"KB", 1024.0},
    {"MB", 1024.0 * 1024},
    {"GB", 1024.0 * 1024 * 1024},
    {"TB", 1024.0 * 1024 * 1024 * 1024},
}};

double unit_factor(std::string_view unit) {
    std::string upper(unit);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const auto& [name, factor] : kUnitFactors)
        if (upper == name) return factor;
    return 1.0;
}

// Plain decimal digits with at most one point ("1.5", "850", ".5", "2.");
// anything else reads as 0.
double read_number(std::string_view digits) {
    if (digits.empty() || digits.find('.') != digits.rfind('.')) return 0.0;
    double value = 0.0;
    auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (end != digits.data() + digits.size()) return 0.0;
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double counts as infinitely large (and saturates
        // later); too small to tell from zero is zero.
        std::string_view whole = digits.substr(0, digits.find('.'));
        bool large = whole.find_first_not_of('0') != std::string_view::npos;
        return large ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return ec == std::errc() ? value : 0.0;
}

uint64_t saturating_u64(double value) {
    if (std::isnan(value) || value <= 0.0) return 0;
    // 2^64 is exactly representable; anything at or above it saturates.
    if (value >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

}  // namespace

uint64_t parse_docker_size(std::string_view text) {
    text = trim(text);
    if (text.empty() || text == "0B") return 0;
    size_t split = 0;
    while (split < text.size() && ((text[split] >= '0' && text[split] <= '9') || text[split] == '.')) ++split;
    double value = read_number(text.substr(0, split));
    return saturating_u64(value * unit_factor(trim(text.substr(split))));
}

}  // namespace pelmora::junk
