#include <algorithm>
#include <cmath>

#include "cli/csv.hpp"
#include "cli/json_fields.hpp"
#include "cli/reports.hpp"
#include "cli/table.hpp"

namespace pelmora::cli {
namespace {

// The command's share is already whole, rounded up as df rounds it.
std::string percent_text(const Json& disk) {
    auto it = disk.find("usage_percent");
    const double share = it != disk.end() && it->is_number() ? it->get<double>() : 0.0;
    return std::to_string(static_cast<uint64_t>(std::ceil(std::max(share, 0.0))));
}

const Json& disks_of(const Json& answer) {
    static const Json kNone = Json::array();
    return answer.is_array() ? answer : kNone;
}

}  // namespace

std::string volumes_text(const Json& answer) {
    Table table{{"NAME", "SIZE", "USED", "AVAIL", "USE%", "MOUNTED ON"},
                {Align::Left, Align::Right, Align::Right, Align::Right, Align::Right, Align::Left},
                {}};
    for (const Json& disk : disks_of(answer))
        table.rows.push_back({text_at(disk, "name"), size_text(count_at(disk, "total_space")),
                              size_text(count_at(disk, "used_space")),
                              size_text(count_at(disk, "available_space")), percent_text(disk) + "%",
                              text_at(disk, "mount_point")});
    if (table.rows.empty()) return "No disks found.\n";
    return render_table(table);
}

std::string volumes_csv(const Json& answer) {
    std::string out = csv_line({"name", "mount_point", "size", "used", "available", "use_percent"});
    for (const Json& disk : disks_of(answer))
        out += csv_line({text_at(disk, "name"), text_at(disk, "mount_point"),
                         std::to_string(count_at(disk, "total_space")),
                         std::to_string(count_at(disk, "used_space")),
                         std::to_string(count_at(disk, "available_space")), percent_text(disk)});
    return out;
}

}  // namespace pelmora::cli
