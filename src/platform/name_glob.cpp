#include "platform/name_glob.hpp"

#include <cstdint>
#include <optional>

namespace pelmora::platform {
namespace {

// One code point starting at `at`, and its length in bytes. Invalid or cut
// sequences are one byte, standing for themselves (offset above U+10FFFF so
// they never equal a real character).
struct CodePoint {
    uint32_t value;
    size_t length;
};

CodePoint next_code_point(std::string_view s, size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    const auto raw = CodePoint{0x110000u + lead, 1};
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    uint32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return raw;
    }
    if (at + length > s.size()) return raw;
    for (size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(s[at + i]);
        if ((c & 0xC0) != 0x80) return raw;
        value = (value << 6) | (c & 0x3F);
    }
    return {value, length};
}

// A bracket set starting at `at` (on the "["): whether `c` is in it, and
// where the pattern goes on after the closing "]". nullopt when unclosed.
struct SetMatch {
    bool matched;
    size_t end;
};

std::optional<SetMatch> match_set(std::string_view p, size_t at, uint32_t c) {
    size_t i = at + 1;
    bool negated = false;
    if (i < p.size() && (p[i] == '!' || p[i] == '^')) {
        negated = true;
        ++i;
    }
    bool matched = false;
    bool first = true;
    while (i < p.size()) {
        if (p[i] == ']' && !first) return SetMatch{matched != negated, i + 1};
        first = false;
        if (p[i] == '\\' && i + 1 < p.size()) ++i;
        const CodePoint low = next_code_point(p, i);
        i += low.length;
        uint32_t high = low.value;
        if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
            ++i;
            if (p[i] == '\\' && i + 1 < p.size()) ++i;
            const CodePoint h = next_code_point(p, i);
            i += h.length;
            high = h.value;
        }
        if (c >= low.value && c <= high) matched = true;
    }
    return std::nullopt;
}

}  // namespace

bool glob_matches(std::string_view p, std::string_view n) {
    // Iterative matching with one backtrack point (the last "*"), which is
    // enough for globs and never exponential.
    size_t pi = 0, ni = 0;
    std::optional<size_t> star_p;
    size_t star_n = 0;
    while (ni < n.size()) {
        const CodePoint c = next_code_point(n, ni);
        bool step = false;
        if (pi < p.size()) {
            const char pc = p[pi];
            if (pc == '*') {
                star_p = ++pi;
                star_n = ni;
                continue;
            }
            if (pc == '?') {
                step = c.value != '/';
                if (step) ++pi;
            } else if (pc == '[') {
                if (auto set = match_set(p, pi, c.value); set && set->matched && c.value != '/') {
                    step = true;
                    pi = set->end;
                } else if (!set && c.value == '[') {
                    step = true;  // an unclosed "[" is itself
                    ++pi;
                }
            } else {
                size_t at = pi;
                if (pc == '\\' && pi + 1 < p.size()) ++at;
                const CodePoint want = next_code_point(p, at);
                if (want.value == c.value) {
                    step = true;
                    pi = at + want.length;
                }
            }
        }
        if (step) {
            ni += c.length;
            continue;
        }
        if (!star_p || n[star_n] == '/') return false;
        star_n += next_code_point(n, star_n).length;
        ni = star_n;
        pi = *star_p;
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

std::string glob_problem(std::string_view p) {
    if (p.empty()) return "a pattern cannot be empty";
    if (p.find('/') != std::string_view::npos)
        return "a pattern matches one name, so it cannot hold \"/\" (to leave a folder alone, add it as a "
               "folder)";
    if (p.find('\0') != std::string_view::npos) return "a pattern cannot hold a NUL character";
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '\\') {
            if (i + 1 == p.size()) return "a pattern cannot end with \"\\\"";
            ++i;
        } else if (p[i] == '[') {
            auto set = match_set(p, i, 0);
            if (!set) return "a \"[\" is not closed by \"]\"";
            i = set->end - 1;
        }
    }
    return {};
}

}  // namespace pelmora::platform
