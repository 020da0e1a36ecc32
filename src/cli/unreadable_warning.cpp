/*
 * Builds the warning line from "unreadable_folder_count" and the string entries of
 * "unreadable_folders".
 */
#include "cli/unreadable_warning.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace pelmora::cli {

std::string unreadable_warning(const Json& answer) {
    if (!answer.is_object()) return {};
    auto count_it = answer.find("unreadable_folder_count");
    // A missing, non-integer, zero or negative count gives no warning.
    if (count_it == answer.end() || !count_it->is_number_integer() || count_it->get<int64_t>() <= 0) return {};
    const auto count = count_it->get<uint64_t>();
    std::string named;
    uint64_t shown = 0;
    if (auto paths = answer.find("unreadable_folders"); paths != answer.end() && paths->is_array()) {
        for (const Json& path : *paths) {
            if (!path.is_string()) continue;
            if (!named.empty()) named += ", ";
            named += path.get<std::string>();
            ++shown;
        }
    }
    std::string line = fmt::format("pelmora: {} {} could not be read", count, count == 1 ? "folder" : "folders");
    if (!named.empty()) line += ": " + named;
    // "and N more" is added only when some paths were named and the count exceeds them. For a
    // count of 5 with 2 paths, it reads "and 3 more".
    if (count > shown && shown > 0) line += fmt::format(" and {} more", count - shown);
    return line;
}

}  // namespace pelmora::cli
