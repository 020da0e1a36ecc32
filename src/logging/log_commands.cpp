#include "logging/log_commands.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "logging/debug_mode.hpp"
#include "logging/log.hpp"
#include "logging/paths.hpp"
#include "platform/opener.hpp"
#include "platform/os_error.hpp"
#include "platform/text.hpp"

namespace pelmora::logging {
namespace {
constexpr const char* kTarget = "pelmora_lib::logging";

std::string lower_ascii(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

Reply log_frontend_command(const std::string& level, const std::string& message,
                           const std::optional<std::string>& context) {
    std::string lvl = lower_ascii(level);
    Level record_level = lvl == "warn"    ? Level::Warn
                         : lvl == "error" ? Level::Error
                         : lvl == "debug" ? Level::Debug
                                          : Level::Info;
    PELMORA_LOG_AT(record_level, kTarget, message, {"context", context.value_or("")});
    return nullptr;
}

Reply get_log_path_command() {
    return platform::lossy_utf8(log_dir());
}

Reply open_log_folder_command() {
    auto dir = log_dir();
    LOG_INFO(kTarget, "Opening log folder", {"path", platform::lossy_utf8(dir)});
    if (auto started = platform::open_with_default_app(dir.string()); !started) return fail(started.error());
    return nullptr;
}

Reply set_debug_logging_command(bool enabled) {
    auto path = get_debug_config_path();
    if (enabled) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return fail("Failed to create config directory: " + platform::os_error_text(ec.value()));
        std::FILE* f = std::fopen(path.c_str(), "we");
        if (!f) return fail("Failed to enable debug logging: " + platform::os_error_text(errno));
        bool ok = std::fwrite("enabled", 1, 7, f) == 7;
        int err = ok ? 0 : errno;
        if (std::fclose(f) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) return fail("Failed to enable debug logging: " + platform::os_error_text(err));
        LOG_INFO(kTarget, "Debug logging enabled - will take effect on next launch");
    } else {
        // Only a file is removed: a folder at the switch path is the user's
        // (remove() would delete an empty one) and is reported instead.
        // ENOTDIR: a parent is a plain file, so the switch file cannot exist either.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
            return fail("Failed to disable debug logging: " + platform::os_error_text(errno));
        LOG_INFO(kTarget, "Debug logging disabled - will take effect on next launch");
    }
    return nullptr;
}

Reply is_debug_logging_enabled_command() {
    return DEBUG_MODE.load();
}

Reply get_debug_logging_switch_command() {
    return should_enable_debug_logging();
}

}  // namespace pelmora::logging
