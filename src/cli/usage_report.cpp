#include <fmt/format.h>

#include <functional>

#include "cli/csv.hpp"
#include "cli/json_fields.hpp"
#include "cli/reports.hpp"
#include "cli/table.hpp"
#include "cli/usage_changes.hpp"

namespace pelmora::cli {
namespace {

// Every record below `root` in listing order (children come largest first
// from the command), each after its folder, with its depth below the root.
void each_below(const Json& root, const std::function<void(const Json&, size_t)>& visit, size_t depth = 1) {
    for (const Json& child : list_at(root, "children")) {
        visit(child, depth);
        each_below(child, visit, depth + 1);
    }
}

// The table, with a CHANGE column beside SIZE when `changes` asks for it.
std::string usage_table(const Json& answer, bool changes) {
    Table table{{"SIZE", "FILES", "PATH"}, {Align::Right, Align::Right, Align::Left}, {}};
    if (changes) {
        table.headers.insert(table.headers.begin() + 1, "CHANGE");
        table.align.insert(table.align.begin() + 1, Align::Right);
    }
    auto row = [&](const Json& entry, std::string path) {
        std::vector<std::string> cells{size_text(count_at(entry, "size")),
                                       std::to_string(count_at(entry, "file_count")), std::move(path)};
        if (changes)
            cells.insert(cells.begin() + 1, change_text(count_at(entry, "size"), previous_size_of(entry)));
        table.rows.push_back(std::move(cells));
    };
    each_below(answer, [&](const Json& entry, size_t depth) {
        std::string path = std::string(2 * (depth - 1), ' ') + text_at(entry, "path");
        if (flag_at(entry, "is_dir")) path += "/";
        row(entry, std::move(path));
    });
    row(answer, text_at(answer, "path") + " (total)");
    return render_table(table);
}

// The CSV, with a previous_size column (empty where there is none) when `changes` asks for it.
std::string usage_rows(const Json& answer, bool changes) {
    std::vector<std::string> header{"path", "name", "size", "file_count", "is_dir", "depth"};
    if (changes) header.insert(header.begin() + 3, "previous_size");
    std::string out = csv_line(header);
    auto row = [&](const Json& entry, size_t depth) {
        std::vector<std::string> fields{text_at(entry, "path"),
                                        text_at(entry, "name"),
                                        std::to_string(count_at(entry, "size")),
                                        std::to_string(count_at(entry, "file_count")),
                                        flag_at(entry, "is_dir") ? "true" : "false",
                                        std::to_string(depth)};
        if (changes) {
            auto previous = previous_size_of(entry);
            fields.insert(fields.begin() + 3, previous ? std::to_string(*previous) : "");
        }
        out += csv_line(fields);
    };
    row(answer, 0);
    each_below(answer, row);
    return out;
}

}  // namespace

std::string usage_text(const Json& answer) {
    return usage_table(answer, false);
}

std::string usage_csv(const Json& answer) {
    return usage_rows(answer, false);
}

std::string usage_changes_text(const Json& answer) {
    auto time = answer.find("previous_scan_time");
    if (time == answer.end() || !time->is_number_integer())
        return "No earlier scan of this folder to compare with; the next `pelmora usage --changes` will "
               "compare "
               "with this one.\n" +
               usage_table(answer, false);
    return fmt::format("Compared with the scan of {} ({})\n", scan_time_text(time->get<int64_t>()),
                       change_text(count_at(answer, "size"), previous_size_of(answer))) +
           usage_table(answer, true);
}

std::string usage_changes_csv(const Json& answer) {
    return usage_rows(answer, true);
}

}  // namespace pelmora::cli
