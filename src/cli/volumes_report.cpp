#include "cli/csv.hpp"
#include "cli/json_fields.hpp"
#include "cli/reports.hpp"
#include "cli/table.hpp"

namespace pelmora::cli {

std::string volumes_text(const Json& answer) {
    Table table{{"NAME", "SCAN TARGET"}, {}, {}};
    for (const Json& volume : answer.is_array() ? answer : Json::array()) {
        std::string name = text_at(volume, "name");
        if (flag_at(volume, "is_home")) name += " (home)";
        table.rows.push_back({name, text_at(volume, "path")});
    }
    return render_table(table);
}

std::string volumes_csv(const Json& answer) {
    std::string out = csv_line({"name", "path", "is_home"});
    for (const Json& volume : answer.is_array() ? answer : Json::array())
        out += csv_line({text_at(volume, "name"), text_at(volume, "path"),
                         flag_at(volume, "is_home") ? "true" : "false"});
    return out;
}

}  // namespace pelmora::cli
