/*
 * Renders a scan_large_files answer as a table of size, modification time, type and path, or as
 * CSV with sizes in bytes.
 */
#include "cli/csv.hpp"
#include "cli/json_fields.hpp"
#include "cli/reports.hpp"
#include "cli/table.hpp"

namespace pelmora::cli {

std::string large_files_text(const Json& answer) {
    const Json& files = list_at(answer, "files");
    // An empty list gives a one-line notice, with no header and no total.
    if (files.empty()) return "No large files found.\n";
    Table table{
        {"SIZE", "MODIFIED", "TYPE", "PATH"}, {Align::Right, Align::Left, Align::Left, Align::Left}, {}};
    for (const Json& file : files) {
        table.rows.push_back({size_text(count_at(file, "size")), text_at(file, "last_modified"),
                              text_at(file, "file_type"), text_at(file, "path")});
    }
    // The count and size come from the answer's totals, not from the rows shown. A count of 1
    // reads "1 file", any other count "files".
    const uint64_t count = count_at(answer, "total_count");
    return render_table(table) + "\n" + std::to_string(count) + (count == 1 ? " file, " : " files, ") +
           size_text(count_at(answer, "total_size")) + " in total\n";
}

std::string large_files_csv(const Json& answer) {
    std::string out = csv_line({"path", "name", "size", "last_modified", "last_accessed", "file_type"});
    for (const Json& file : list_at(answer, "files")) {
        out += csv_line({text_at(file, "path"), text_at(file, "name"), std::to_string(count_at(file, "size")),
                         text_at(file, "last_modified"), text_at(file, "last_accessed"),
                         text_at(file, "file_type")});
    }
    return out;
}

}  // namespace pelmora::cli
