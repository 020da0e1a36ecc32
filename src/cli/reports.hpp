#pragma once
// How each front shows its command's answer: a text for people (aligned
// columns, sizes as the program prints them, totals) and, where the answer
// is a list, CSV for other programs (a header row, sizes in bytes, full
// paths). All take the answer as the command gave it; the texts show names
// as standard output suits (see cli/terminal_text.hpp).
#include <string>

#include "base/reply.hpp"
#include "cli/terminal_text.hpp"

namespace pelmora::cli {

// scan_junk_files: one row per category, the safe ones marked; CSV lists the items.
std::string junk_text(const Json& answer);
std::string junk_csv(const Json& answer);

// scan_duplicate_files: each group with its copies; CSV lists every copy.
std::string duplicates_text(const Json& answer, Output output = output_of(stdout));
std::string duplicates_csv(const Json& answer);

// scan_large_files: one row per file.
std::string large_files_text(const Json& answer);
std::string large_files_csv(const Json& answer);

// scan_directory: the folder's entries largest first, down to the depth
// asked, each level under its folder, then the total.
std::string usage_text(const Json& answer);
std::string usage_csv(const Json& answer);
// The same beside the previous remembered scan of the folder: a CHANGE column
// under a line naming that scan, and a previous_size column in the CSV.
std::string usage_changes_text(const Json& answer);
std::string usage_changes_csv(const Json& answer);

// get_disk_info: each disk's size, used and free space, as df shows them.
std::string volumes_text(const Json& answer);
std::string volumes_csv(const Json& answer);

// delete_files: what was removed or moved to the Trash (failures are the
// caller's to show on standard error).
std::string clean_text(const Json& answer, bool to_trash);

}  // namespace pelmora::cli
