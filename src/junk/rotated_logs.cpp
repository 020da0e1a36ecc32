#include "junk/rotated_logs.hpp"

#include <fmt/format.h>

#include <chrono>

#include "junk/catalogue.hpp"
#include "logging/paths.hpp"
#include "logging/record_line.hpp"
#include "platform/text.hpp"

namespace pelmora::junk {
namespace fs = std::filesystem;

namespace {
// The normal series' file prefix; debug-mode files are left alone.
constexpr std::string_view kLogFilePrefix = "pelmora.log.";
}  // namespace

// The same rule delete_files applies, so what the scan offers as rotated logs
// is what a cleanup treats as such.
bool is_own_log_folder(const fs::path& folder) {
    return logging::is_log_folder(folder.native());
}

std::string current_log_name() {
    return std::string(kLogFilePrefix) + logging::utc_date(std::chrono::system_clock::now());
}

std::optional<JunkItem> rotated_log_item(const fs::path& folder, const std::string& current_name) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    uint64_t size = 0, count = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string name = platform::lossy_utf8(it->path().filename());
        if (!name.starts_with(kLogFilePrefix) || name == current_name) continue;
        std::error_code meta_ec;
        auto status = it->symlink_status(meta_ec);
        if (meta_ec || status.type() != fs::file_type::regular) continue;
        uint64_t length = it->file_size(meta_ec);
        if (meta_ec) continue;
        size += length;
        ++count;
    }
    if (size == 0 || count == 0) return std::nullopt;
    return JunkItem{.path = platform::lossy_utf8(folder),
                    .name = fmt::format("Pelmora (rotated logs: {})", count),
                    .size = size,
                    .file_count = count,
                    .is_directory = true,
                    .item_type = "user_logs",
                    .linked_files = {}};
}

}  // namespace pelmora::junk
