#pragma once

namespace pelmora::app {

// Start-up before any transport: debug switch into DEBUG_MODE, log set-up
// (once), then the start-up record.
void start_up();

}  // namespace pelmora::app
