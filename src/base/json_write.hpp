#pragma once
// Writing large answers: a scan's answer holds thousands of records, and
// turning them into JSON and then into text one record after another keeps
// one core busy while the other idles at the end of the scan. Long lists are
// converted and written on several threads; the text is exactly what
// Json::dump gives.
#include <tbb/parallel_for.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/reply.hpp"

namespace pelmora {

// Lists at least this long are worth the threads.
inline constexpr size_t kParallelJsonItems = 256;

namespace detail {

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at s[i], or 0 (overlong forms, surrogates and code points beyond
// U+10FFFF are not well-formed).
inline size_t utf8_sequence(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > s.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

// True when `text` is written as it stands between the quotes: nothing to
// escape, well-formed UTF-8, and ASCII only when the output must be.
inline bool written_verbatim(std::string_view text, bool ensure_ascii) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == '"' || c == '\\' || (ensure_ascii && c == 0x7F)) return false;
            ++i;
            continue;
        }
        const size_t length = ensure_ascii ? 0 : utf8_sequence(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

inline void append_string(std::string& out, const std::string& text, bool ensure_ascii) {
    if (written_verbatim(text, ensure_ascii)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    // Escapes and damaged text: the library's own rules, exactly.
    out += Json(text).dump(-1, ' ', ensure_ascii, Json::error_handler_t::replace);
}

// Appends the compact text of `value`. Most of an answer is plain paths and
// names, which are copied as they are; what needs escaping or is not a
// string or an integer is left to Json::dump. With `split`, a long list (at
// any depth: a few duplicate groups may hold thousands of copies each) is
// written on several threads, each element on its own.
inline void append_json(std::string& out, const Json& value, bool ensure_ascii, bool split) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
                if (!first) out += ',';
                first = false;
                append_string(out, key, ensure_ascii);
                out += ':';
                append_json(out, member, ensure_ascii, split);
            }
            out += '}';
            return;
        }
        case Json::value_t::array: {
            const auto& elements = value.get_ref<const Json::array_t&>();
            std::vector<std::string> parts;
            if (split && elements.size() >= kParallelJsonItems) {
                parts.resize(elements.size());
                tbb::parallel_for(size_t{0}, parts.size(),
                                  [&](size_t i) { append_json(parts[i], elements[i], ensure_ascii, false); });
                size_t length = parts.size() + 1;
                for (const std::string& part : parts) length += part.size();
                out.reserve(out.size() + length);
            }
            out += '[';
            for (size_t i = 0; i < elements.size(); ++i) {
                if (i > 0) out += ',';
                if (parts.empty()) {
                    append_json(out, elements[i], ensure_ascii, split);
                } else {
                    out += parts[i];
                }
            }
            out += ']';
            return;
        }
        case Json::value_t::string:
            append_string(out, value.get_ref<const std::string&>(), ensure_ascii);
            return;
        case Json::value_t::number_unsigned:
        case Json::value_t::number_integer: {
            char digits[24];
            const auto written =
                value.is_number_unsigned()
                    ? std::to_chars(digits, digits + sizeof digits, value.get<uint64_t>())
                    : std::to_chars(digits, digits + sizeof digits, value.get<int64_t>());
            out.append(digits, written.ptr);
            return;
        }
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case Json::value_t::null:
            out += "null";
            return;
        default:
            out += value.dump(-1, ' ', ensure_ascii, Json::error_handler_t::replace);
            return;
    }
}

}  // namespace detail

// The compact text of `value`, as value.dump(-1, ' ', ensure_ascii,
// replace): invalid UTF-8 is written as U+FFFD.
inline std::string json_text(const Json& value, bool ensure_ascii = false) {
    std::string out;
    detail::append_json(out, value, ensure_ascii, true);
    return out;
}

// A JSON array of `items`, converted on several threads when there are many.
// Given the items to keep, they are moved into the JSON instead of copied.
template <class Items>
Json json_array_of(Items&& items) {
    using Item = typename std::remove_cvref_t<Items>::value_type;
    constexpr bool kMove = !std::is_lvalue_reference_v<Items>;
    auto convert = [&items](size_t i) {
        if constexpr (kMove) return Json(std::move(items[i]));
        else return Json(static_cast<const Item&>(items[i]));
    };
    Json array = Json::array();
    auto& elements = array.get_ref<Json::array_t&>();
    elements.resize(items.size());
    if (items.size() < kParallelJsonItems) {
        for (size_t i = 0; i < items.size(); ++i) elements[i] = convert(i);
    } else {
        tbb::parallel_for(size_t{0}, items.size(), [&](size_t i) { elements[i] = convert(i); });
    }
    return array;
}

// Sets `object[key]` (a null value becomes an object). An ordered object keeps
// its members in a vector whose keys are const, so growing it the usual way
// copies every member with all it holds: adding a field to a scan's answer
// copied the whole answer, and a field on each record of a folder tree copied
// every subtree once per level. This grows the vector by moving the values.
inline Json& set_member(Json& object, const std::string& key, Json value) {
    if (object.is_null()) object = Json::object();
    auto& members = object.get_ref<Json::object_t&>();
    if (auto found = members.find(key); found != members.end()) {
        found->second = std::move(value);
        return found->second;
    }
    if (members.size() == members.capacity()) {
        Json::object_t grown;
        grown.reserve(std::max<size_t>(4, 2 * members.size()));
        for (auto& [name, member] : members) grown.emplace(name, std::move(member));
        members.swap(grown);
    }
    return members.emplace(key, std::move(value)).first->second;
}

}  // namespace pelmora
