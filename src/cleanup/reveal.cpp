#include "cleanup/reveal.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <filesystem>

#include "cleanup/log_target.hpp"
#include "logging/log.hpp"
#include "platform/file_manager.hpp"

namespace pelmora::cleanup {

Reply reveal_in_finder_command(const std::string& path) {
    LOG_DEBUG(kTarget, fmt::format("Revealing in Finder: {}", path));
    struct stat st;
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) {
        LOG_WARN(kTarget, fmt::format("Cannot reveal - path does not exist: {}", path));
        return fail(fmt::format("Path does not exist: {}", path));
    }
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) absolute = path;
    if (!absolute.has_filename() && absolute.native().size() > 1)
        absolute = absolute.parent_path();  // "/a/b/" names the folder b
    if (auto shown = platform::show_in_file_manager(absolute); !shown) {
        std::string text = fmt::format("Failed to open Finder: {}", shown.error());
        LOG_WARN(kTarget, text);
        return fail(text);
    }
    return nullptr;
}

}  // namespace pelmora::cleanup
