/*
 * Formats the answers of list_trash and restore_from_trash. The table has a date, a size and a
 * path per item, followed by a total line. The CSV keeps raw values. A non-array answer reads as
 * an empty Trash.
 */
#include <algorithm>

#include "cli/csv.hpp"
#include "cli/json_fields.hpp"
#include "cli/table.hpp"
#include "cli/trash_reports.hpp"

namespace pelmora::cli {
namespace {

// "2025-03-07T14:02:09" as people (and trash-list) write it.
std::string shown_date(std::string date) {
    // Every 'T' becomes a space; the rest of the text stays as it came.
    std::ranges::replace(date, 'T', ' ');
    return date;
}

// "1 item", otherwise for example "0 items" or "3 items".
std::string items_text(uint64_t count) {
    return std::to_string(count) + (count == 1 ? " item" : " items");
}

}  // namespace

std::string trash_text(const Json& answer) {
    static const Json kNone = Json::array();
    const Json& items = answer.is_array() ? answer : kNone;
    if (items.empty()) return "The Trash is empty.\n";
    Table table{{"DELETED", "SIZE", "PATH"}, {Align::Left, Align::Right, Align::Left}, {}};
    uint64_t total = 0;
    for (const Json& item : items) {
        std::string path = text_at(item, "path");
        // The slash marks folders in the table only; the CSV has its own is_dir column.
        if (flag_at(item, "is_dir")) path += "/";
        table.rows.push_back(
            {shown_date(text_at(item, "deletion_date")), size_text(count_at(item, "size")), path});
        total += count_at(item, "size");
    }
    // The total line sums the sizes as read, for example "2 items, … in the Trash".
    return render_table(table) + "\n" + items_text(items.size()) + ", " + size_text(total) +
           " in the Trash\n";
}

std::string trash_csv(const Json& answer) {
    std::string out = csv_line({"path", "size", "is_dir", "deletion_date", "trash_path"});
    // The CSV writes fields unescaped and keeps the date with its 'T', so the values stay exact
    // for other programs.
    for (const Json& item : answer.is_array() ? answer : Json::array())
        out += csv_line({text_at(item, "path"), std::to_string(count_at(item, "size")),
                         flag_at(item, "is_dir") ? "true" : "false", text_at(item, "deletion_date"),
                         text_at(item, "trash_path")});
    return out;
}

std::string restore_text(const Json& answer) {
    const uint64_t count = count_at(answer, "restored_count");
    // A count of 0 or a missing count gives "Nothing was restored." whatever the size field says.
    if (count == 0) return "Nothing was restored.\n";
    return "Restored " + items_text(count) + " (" + size_text(count_at(answer, "restored_size")) + ").\n";
}

}  // namespace pelmora::cli
