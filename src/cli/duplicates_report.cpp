/*
 * Renders a duplicate-scan answer as text or as CSV. The text gives a header line per group
 * (copies, size, reclaimable space, preview name), then each path indented and a blank line, and
 * ends with a totals line. The CSV has one row per file, repeating the group's id, hash and size.
 */
#include "cli/csv.hpp"
#include "cli/json_fields.hpp"
#include "cli/reports.hpp"

namespace pelmora::cli {

std::string duplicates_text(const Json& answer, Output output) {
    std::string out;
    for (const Json& group : list_at(answer, "groups")) {
        const Json& files = list_at(group, "files");
        out += std::to_string(count_at(group, "file_count")) + " copies of " +
               size_text(count_at(group, "size")) + ", " + size_text(count_at(group, "wasted_space")) +
               " reclaimable: " + shown(text_at(group, "preview_name"), output) + "\n";
        for (const Json& file : files) out += "  " + shown(text_at(file, "path"), output) + "\n";
        out += "\n";
    }
    const uint64_t groups = count_at(answer, "total_groups");
    // When total_groups is zero, only this line is returned, whatever the loop built.
    if (groups == 0) return "No duplicate files found.\n";
    out += std::to_string(groups) + (groups == 1 ? " group, " : " groups, ") +
           std::to_string(count_at(answer, "total_duplicates")) + " files, " +
           size_text(count_at(answer, "total_wasted_space")) + " reclaimable (keeping one copy of each)\n";
    return out;
}

std::string duplicates_csv(const Json& answer) {
    // The header row is written even when there are no groups.
    std::string out = csv_line({"group_id", "hash", "size", "path", "name", "created"});
    for (const Json& group : list_at(answer, "groups")) {
        for (const Json& file : list_at(group, "files")) {
            out += csv_line({text_at(group, "id"), text_at(group, "hash"),
                             std::to_string(count_at(group, "size")), text_at(file, "path"),
                             text_at(file, "name"), text_at(file, "created")});
        }
    }
    return out;
}

}  // namespace pelmora::cli
