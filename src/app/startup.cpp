#include "app/startup.hpp"

#include "app/identity.hpp"
#include "logging/debug_mode.hpp"
#include "logging/log.hpp"
#include "logging/paths.hpp"
#include "logging/sink.hpp"
#include "platform/os_info.hpp"
#include "platform/text.hpp"
#include "platform/xdg_dirs.hpp"

namespace pelmora::app {

void log_refused_xdg_bases() {
    for (const auto& refused : platform::refused_xdg_bases())
        LOG_WARN("pelmora_lib", "Not using an XDG base folder that could hold other files; using the default",
                 {"variable", refused.variable}, {"value", platform::lossy_utf8(refused.value)},
                 {"reason", refused.reason}, {"used", platform::lossy_utf8(refused.used)});
}

void start_up() {
    DEBUG_MODE.store(logging::should_enable_debug_logging());
    bool debug = DEBUG_MODE.load();
    logging::init_logging_with_level(debug);
    std::string os_version = platform::os_product_version().value_or("unknown");
    std::string os = platform::os_type_name().value_or("Linux");
    LOG_INFO("pelmora_lib", "Pelmora application starting", {"version", kVersion}, {"os", os},
             {"os_version", os_version}, {"debug_logging", debug});
    log_refused_xdg_bases();
}

}  // namespace pelmora::app
