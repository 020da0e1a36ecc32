/*
 * Writes what a scan was made with as compact JSON text, and the history treats two scans as
 * comparable only when these texts are equal. Sorting the exclusion lists keeps one set of rules
 * to one text whatever order it was saved in. settings_text turns a stored text back into a short
 * phrase for people, used when a comparison is refused.
 */
#include "history/scan_settings.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <vector>

#include "base/reply.hpp"
#include "overview/format_bytes.hpp"

namespace pelmora::history {
namespace {

// Sorted, so the same rules saved in another order are the same settings.
Json sorted_list(std::vector<std::string> items) {
    std::ranges::sort(items);
    return Json(std::move(items));
}

void add_rules(Json& settings, const UserRules& rules) {
    settings["excluded_folders"] = sorted_list(rules.excluded_folders);
    settings["excluded_patterns"] = sorted_list(rules.excluded_patterns);
}

std::string counted(size_t n, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
}

}  // namespace

std::string explorer_settings(uint64_t threshold, uint32_t max_depth, const UserRules& rules) {
    Json settings{{"min_size", threshold}, {"max_depth", max_depth}};
    add_rules(settings, rules);
    return settings.dump();
}

std::string usage_settings(uint32_t depth, bool one_file_system, const UserRules& rules) {
    Json settings{{"depth", depth}, {"one_file_system", one_file_system}};
    add_rules(settings, rules);
    return settings.dump();
}

std::string settings_text(std::string_view settings) {
    // Parsed without exceptions; text that fails to parse, including the empty settings of scans
    // stored before settings were kept, is not an object.
    const Json parsed = Json::parse(settings, nullptr, false);
    if (!parsed.is_object()) return "settings that were not recorded";
    std::vector<std::string> parts;
    if (auto v = parsed.find("min_size"); v != parsed.end() && v->is_number_unsigned())
        parts.push_back("minimum size " + overview::format_bytes(v->get<uint64_t>()));
    // Explorer settings use max_depth and usage settings use depth; both read as "depth N".
    for (const char* key : {"max_depth", "depth"})
        if (auto v = parsed.find(key); v != parsed.end() && v->is_number_unsigned())
            parts.push_back(fmt::format("depth {}", v->get<uint64_t>()));
    if (auto v = parsed.find("one_file_system"); v != parsed.end() && v->is_boolean())
        parts.push_back(v->get<bool>() ? "one file system" : "every file system");
    const auto size_of = [&](const char* key) {
        auto v = parsed.find(key);
        // A missing or non-array list counts as empty.
        return v != parsed.end() && v->is_array() ? v->size() : 0;
    };
    const size_t folders = size_of("excluded_folders"), patterns = size_of("excluded_patterns");
    // Example: 2 folders and 0 patterns give only "2 excluded folders"; "nothing excluded" appears
    // only when both are 0.
    if (folders == 0 && patterns == 0) parts.push_back("nothing excluded");
    if (folders != 0) parts.push_back(counted(folders, "excluded folder", "excluded folders"));
    if (patterns != 0) parts.push_back(counted(patterns, "excluded pattern", "excluded patterns"));
    // Example: usage_settings(3, true, no rules) reads "depth 3, one file system, nothing
    // excluded".
    return fmt::format("{}", fmt::join(parts, ", "));
}

}  // namespace pelmora::history
