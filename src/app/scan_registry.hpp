#pragma once
// The scans running under an id the caller chose, so that `cancel_scan` can
// reach them from another thread.
#include <functional>
#include <optional>
#include <string>

#include "base/cancel_token.hpp"
#include "base/reply.hpp"

namespace pelmora::app {

// Runs `body` with a token registered under `scan_id` (none: a token no one
// can reach) and unregisters it before answering. A scan that was told to
// stop answers "Scan cancelled", whatever its body returned, so a `true` from
// cancel_scan always means that answer.
Reply run_cancellable(const std::optional<std::string>& scan_id,
                      const std::function<Reply(const CancelToken&)>& body);

// Tells every scan running under `scan_id` to stop; false when none runs.
bool cancel_scan(const std::string& scan_id);

}  // namespace pelmora::app
