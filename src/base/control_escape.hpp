#pragma once
// Text bound for a terminal or for a log line shows its control characters
// as backslash escapes, so that a file's name or a message from outside can
// neither drive the terminal (ESC [2J clears it) nor start a line of its
// own. Tab, line feed and carriage return read \t, \n and \r; every other
// control character (C0, DEL and the C1 range U+0080..U+009F) reads \xHH
// for each of its UTF-8 bytes; a backslash is doubled, so an escape never
// reads like a name that holds the same characters.
#include <string>
#include <string_view>

namespace pelmora {

namespace detail {

inline bool starts_c1(std::string_view text, size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
}

inline bool needs_escape(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    return c < 0x20 || c == 0x7F || c == '\\' || starts_c1(text, i);
}

}  // namespace detail

inline void append_escaped(std::string& out, std::string_view text) {
    size_t i = 0;
    while (i < text.size() && !detail::needs_escape(text, i)) ++i;
    out.append(text.substr(0, i));  // most text has nothing to escape
    constexpr std::string_view kHex = "0123456789abcdef";
    auto hex = [&](char byte) {
        const auto b = static_cast<unsigned char>(byte);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    };
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (!detail::needs_escape(text, i)) {
            out += c;
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (detail::starts_c1(text, i)) {
            hex(c);
            hex(text[++i]);
        } else {
            hex(c);
        }
    }
}

inline std::string escape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

}  // namespace pelmora
