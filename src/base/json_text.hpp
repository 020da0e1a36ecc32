#pragma once
// JSON text that arrives from outside the program (command-line arguments,
// page messages, request bodies). Nesting is bounded before the text is
// parsed: the parsed value is later copied and walked recursively, and a
// few hundred kilobytes of brackets would otherwise exhaust the stack.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/reply.hpp"

namespace pelmora {

// Far deeper than any argument record, far shallower than the stack allows.
inline constexpr size_t kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in `text`, counting no brackets
// inside strings; stops counting once `limit` is passed.
inline size_t json_nesting_depth(std::string_view text, size_t limit = kMaxJsonDepth) {
    size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) break;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// Parses outside JSON text; the error says whether it was malformed or too deep.
inline Result<Json> parse_outside_json(std::string_view text) {
    // The parser stops at a NUL byte and would accept whatever came before it
    // as the whole text.
    if (text.find('\0') != std::string_view::npos) return fail("malformed JSON");
    if (json_nesting_depth(text) > kMaxJsonDepth) {
        return fail("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return fail("malformed JSON");
    return value;
}

}  // namespace pelmora
