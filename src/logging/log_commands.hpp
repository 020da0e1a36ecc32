#pragma once
// The interface's commands around the diagnostic log.
#include <optional>
#include <string>

#include "base/reply.hpp"

namespace pelmora::logging {

Reply log_frontend_command(const std::string& level, const std::string& message,
                           const std::optional<std::string>& context);
Reply get_log_path_command();
Reply open_log_folder_command();
Reply set_debug_logging_command(bool enabled);
Reply is_debug_logging_enabled_command();
// The stored switch, which decides the mode of the next start (the running
// mode is is_debug_logging_enabled's answer).
Reply get_debug_logging_switch_command();

}  // namespace pelmora::logging
