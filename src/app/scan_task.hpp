#pragma once
// The body of the three long-scan commands' tasks.
#include <functional>
#include <vector>

#include "base/reply.hpp"
#include "logging/log.hpp"

namespace pelmora {

// Opens a span named after the command for the task's own records, writes
// the start record, then runs the scan on the blocking pool and waits. The
// span stays on the task thread, so the scan's own records carry none. A
// scan that ends by an exception answers "Task join error: <reason>".
Reply scan_task(const char* span_name, std::vector<logging::Field> span_fields,
                const std::function<void()>& start_record, const std::function<Reply()>& body);

}  // namespace pelmora
