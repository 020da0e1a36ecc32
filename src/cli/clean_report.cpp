/*
 * Formats the clean answer's item count and size as one line, either "Moved … to the Trash." or
 * "Deleted …, … freed."
 */
#include "cli/json_fields.hpp"
#include "cli/reports.hpp"

namespace pelmora::cli {

std::string clean_text(const Json& answer, bool to_trash) {
    const uint64_t count = count_at(answer, "deleted_count");
    const std::string items = std::to_string(count) + (count == 1 ? " item" : " items");
    const std::string size = size_text(count_at(answer, "deleted_size"));
    if (to_trash) return "Moved " + items + " (" + size + ") to the Trash.\n";
    return "Deleted " + items + ", " + size + " freed.\n";
}

}  // namespace pelmora::cli
