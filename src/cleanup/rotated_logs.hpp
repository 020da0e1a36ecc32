#pragma once
// The program's own log folder is never removed as a whole: only its rotated
// files go, the current day's log and the debug series stay.
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmora::cleanup {

// "pelmora.log.<date>" of a day other than `current_date` (YYYY-MM-DD, UTC).
bool is_rotated_log_name(std::string_view name, std::string_view current_date);

struct RemovedLogs {
    uint64_t count = 0;
    uint64_t bytes = 0;
};

// Removes the rotated logs inside the folder `name` of the open folder `dir`.
// Failures are passed over: what could not be removed simply stays.
RemovedLogs remove_rotated_logs(int dir, const std::string& name, std::string_view current_date);

}  // namespace pelmora::cleanup
