/*
 * Tolerant readers for one field of a JSON answer. Each checks that the record is an object and
 * that the field has the expected type, and otherwise returns an empty string, 0, false or an
 * empty array.
 */
#include "cli/json_fields.hpp"

#include "overview/format_bytes.hpp"

namespace pelmora::cli {

std::string text_at(const Json& record, const char* key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

uint64_t count_at(const Json& record, const char* key) {
    if (!record.is_object()) return 0;
    auto it = record.find(key);
    // A negative integer reads as 0, so a bad size never wraps to a huge unsigned value.
    return it != record.end() && it->is_number_integer() && *it >= 0 ? it->get<uint64_t>() : 0;
}

bool flag_at(const Json& record, const char* key) {
    if (!record.is_object()) return false;
    auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

const Json& list_at(const Json& record, const char* key) {
    // Returned by reference, so one static empty array serves every missing or mistyped field.
    static const Json kEmpty = Json::array();
    if (!record.is_object()) return kEmpty;
    auto it = record.find(key);
    return it != record.end() && it->is_array() ? *it : kEmpty;
}

std::vector<std::string> strings_at(const Json& record, const char* key) {
    std::vector<std::string> out;
    for (const Json& item : list_at(record, key))
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

std::string size_text(uint64_t bytes) {
    return overview::format_bytes(bytes);
}

}  // namespace pelmora::cli
