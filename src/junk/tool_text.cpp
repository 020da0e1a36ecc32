#include "junk/tool_text.hpp"

#include <array>

namespace pelmora::junk {
namespace {

// UTF-8 encodings of the non-ASCII Unicode White_Space characters.
constexpr std::array<std::string_view, 18> kWideSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
    "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F",
};
constexpr std::string_view kIdeographicSpace = "\u3000";

bool is_ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Length of the white-space character that `text` starts (front) or ends
// (back) with, 0 when there is none.
size_t space_at(std::string_view text, bool front) {
    if (text.empty()) return 0;
    if (is_ascii_space(front ? text.front() : text.back())) return 1;
    auto matches = [&](std::string_view s) { return front ? text.starts_with(s) : text.ends_with(s); };
    for (auto s : kWideSpaces)
        if (matches(s)) return s.size();
    return matches(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

}  // namespace

std::string_view trim(std::string_view text) {
    while (size_t n = space_at(text, true)) text.remove_prefix(n);
    while (size_t n = space_at(text, false)) text.remove_suffix(n);
    return text;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view before_paren(std::string_view text) {
    return text.substr(0, text.find('('));
}

}  // namespace pelmora::junk
