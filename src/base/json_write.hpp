#pragma once
// Writing large answers: a scan's answer holds thousands of records, and
// turning them into JSON and then into text one record after another keeps
// one core busy while the other idles at the end of the scan. Long lists are
// converted and written on several threads; the text is exactly what
// Json::dump gives.
#include <tbb/parallel_for.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "base/reply.hpp"

namespace pelmora {

// Lists at least this long are worth the threads.
inline constexpr size_t kParallelJsonItems = 256;

// The compact text of `value`, as value.dump(-1, ' ', ensure_ascii,
// replace): invalid UTF-8 is written as U+FFFD.
inline std::string json_text(const Json& value, bool ensure_ascii = false) {
    auto plain = [ensure_ascii](const Json& v) {
        return v.dump(-1, ' ', ensure_ascii, Json::error_handler_t::replace);
    };
    if (value.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out += ',';
            first = false;
            out += plain(Json(key));
            out += ':';
            out += json_text(member, ensure_ascii);
        }
        out += '}';
        return out;
    }
    if (!value.is_array()) return plain(value);
    if (value.size() < kParallelJsonItems) {
        // A short list may still hold long ones: a few duplicate groups of
        // thousands of copies each.
        std::string out = "[";
        for (size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ',';
            out += json_text(value[i], ensure_ascii);
        }
        out += ']';
        return out;
    }
    std::vector<std::string> parts(value.size());
    tbb::parallel_for(size_t{0}, parts.size(), [&](size_t i) { parts[i] = plain(value[i]); });
    size_t length = parts.size() + 1;
    for (const std::string& part : parts) length += part.size();
    std::string out;
    out.reserve(length);
    out += '[';
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ',';
        out += parts[i];
    }
    out += ']';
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
