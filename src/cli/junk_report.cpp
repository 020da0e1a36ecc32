/*
 * Renders a scan_junk_files answer as an aligned table, one row per category and a closing total,
 * or as CSV with one line per item in each category.
 */
#include "cli/csv.hpp"
#include "cli/json_fields.hpp"
#include "cli/reports.hpp"
#include "cli/table.hpp"

namespace pelmora::cli {

std::string junk_text(const Json& answer) {
    Table table{{"CATEGORY", "SIZE", "FILES", "ITEMS", "SAFE"},
                {Align::Left, Align::Right, Align::Right, Align::Right, Align::Left},
                {}};
    for (const Json& category : list_at(answer, "categories")) {
        table.rows.push_back({text_at(category, "name"), size_text(count_at(category, "size")),
                              std::to_string(count_at(category, "file_count")),
                              std::to_string(list_at(category, "items").size()),
                              flag_at(category, "safe_to_delete") ? "safe" : ""});
    }
    // The total row leaves ITEMS and SAFE blank; its figures are the answer's own totals, not sums
    // of the rows above.
    table.rows.push_back({"Total", size_text(count_at(answer, "total_size")),
                          std::to_string(count_at(answer, "total_files")), "", ""});
    return render_table(table) +
           "\nCategories marked safe hold only what programs make again; review the others first.\n";
}

std::string junk_csv(const Json& answer) {
    std::string out = csv_line(
        {"category_id", "category", "safe_to_delete", "path", "name", "size", "file_count", "is_directory"});
    for (const Json& category : list_at(answer, "categories")) {
        // Worked out once per category and repeated on each of its item lines. A category with no
        // items writes no line, so the CSV can hold just the header.
        const std::string safe = flag_at(category, "safe_to_delete") ? "true" : "false";
        for (const Json& item : list_at(category, "items")) {
            out += csv_line({text_at(category, "id"), text_at(category, "name"), safe, text_at(item, "path"),
                             text_at(item, "name"), std::to_string(count_at(item, "size")),
                             std::to_string(count_at(item, "file_count")),
                             flag_at(item, "is_directory") ? "true" : "false"});
        }
    }
    return out;
}

}  // namespace pelmora::cli
