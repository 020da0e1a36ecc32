/*
 * Repairs arbitrary bytes into valid UTF-8 in one pass, then hands the repaired text to GLib for
 * Unicode case mapping, which needs valid input.
 */
#include "platform/text.hpp"

#include <glib.h>

namespace pelmora::platform {

std::string lossy_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (WHATWG / Unicode
        // "maximal subpart" rule: one U+FFFD per maximal invalid prefix).
        size_t len = 0;
        // lo and hi bound only the second byte; later bytes take the plain 0x80 to 0xBF range. E0,
        // ED, F0 and F4 narrow it to refuse overlong forms, surrogates and code points past
        // U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) { len = 3; lo = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEC) len = 3;
        else if (c == 0xED) { len = 3; hi = 0x9F; }
        else if (c >= 0xEE && c <= 0xEF) len = 3;
        else if (c == 0xF0) { len = 4; lo = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) { len = 4; hi = 0x8F; }
        // C0, C1, F5 to FF and stray continuation bytes start no valid sequence and cost one
        // replacement each.
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j < len && i + j < n; ++j) {
            unsigned char b = p[i + j];
            unsigned char l = j == 1 ? lo : 0x80, h = j == 1 ? hi : 0xBF;
            if (b < l || b > h) break;
        }
        if (j == len) {
            out.append(s.substr(i, len));
        } else {
            out += kReplacement;
        }
        // Advancing by j, not len, leaves the offending byte to start the next round. E0 80 gives
        // two U+FFFD, and a cut-off E2 82 at the end gives one.
        i += j;
    }
    return out;
}

std::string to_lower_unicode(std::string_view text) {
    std::string valid = lossy_utf8(text);
    gchar* lowered = g_utf8_strdown(valid.data(), static_cast<gssize>(valid.size()));
    std::string out(lowered ? lowered : "");
    g_free(lowered);
    return out;
}

std::string to_upper_unicode(std::string_view text) {
    std::string valid = lossy_utf8(text);
    gchar* raised = g_utf8_strup(valid.data(), static_cast<gssize>(valid.size()));
    std::string out(raised ? raised : "");
    g_free(raised);
    return out;
}

}  // namespace pelmora::platform
