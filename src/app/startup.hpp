#pragma once

namespace pelmora::app {

// Start-up before any transport: debug switch into DEBUG_MODE, log set-up
// (once), then the start-up record.
void start_up();

// One warning record for each XDG base variable whose folder is not used
// (platform/xdg_base_check.hpp): the user should learn why their setting
// has no effect.
void log_refused_xdg_bases();

}  // namespace pelmora::app
