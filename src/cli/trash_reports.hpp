#pragma once
// How `pelmora trash` and `pelmora restore` show their commands' answers
// (see cli/reports.hpp for the other subcommands).
#include <string>

#include "base/reply.hpp"

namespace pelmora::cli {

// list_trash: newest first, the date, the size and the path each item came
// from, then the total; CSV lists every item.
std::string trash_text(const Json& answer);
std::string trash_csv(const Json& answer);

// restore_from_trash: what came back (failures are the caller's to show on
// standard error).
std::string restore_text(const Json& answer);

}  // namespace pelmora::cli
