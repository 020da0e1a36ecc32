#include <functional>

#include "cli/csv.hpp"
#include "cli/json_fields.hpp"
#include "cli/reports.hpp"
#include "cli/table.hpp"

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

}  // namespace

std::string usage_text(const Json& answer) {
    Table table{{"SIZE", "FILES", "PATH"}, {Align::Right, Align::Right, Align::Left}, {}};
    each_below(answer, [&](const Json& entry, size_t depth) {
        std::string path = std::string(2 * (depth - 1), ' ') + text_at(entry, "path");
        if (flag_at(entry, "is_dir")) path += "/";
        table.rows.push_back(
            {size_text(count_at(entry, "size")), std::to_string(count_at(entry, "file_count")), path});
    });
    table.rows.push_back({size_text(count_at(answer, "size")), std::to_string(count_at(answer, "file_count")),
                          text_at(answer, "path") + " (total)"});
    return render_table(table);
}

std::string usage_csv(const Json& answer) {
    std::string out = csv_line({"path", "name", "size", "file_count", "is_dir", "depth"});
    auto row = [&](const Json& entry, size_t depth) {
        out +=
            csv_line({text_at(entry, "path"), text_at(entry, "name"), std::to_string(count_at(entry, "size")),
                      std::to_string(count_at(entry, "file_count")),
                      flag_at(entry, "is_dir") ? "true" : "false", std::to_string(depth)});
    };
    row(answer, 0);
    each_below(answer, row);
    return out;
}

}  // namespace pelmora::cli
