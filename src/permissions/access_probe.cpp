#include "permissions/access_probe.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include "logging/log.hpp"
#include "platform/access_gate.hpp"
#include "platform/home.hpp"
#include "platform/text.hpp"

namespace pelmora::permissions {
namespace {

constexpr const char* kTarget = "pelmora_lib::permissions";

bool probe_exists(const std::filesystem::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Opening for listing is the whole test; no entry is read.
bool can_list(const std::filesystem::path& p) {
    DIR* d = ::opendir(p.c_str());
    if (!d) return false;
    ::closedir(d);
    return true;
}

}  // namespace

Reply check_full_disk_access_command() {
    logging::Span span("check_full_disk_access");
    LOG_DEBUG(kTarget, "Checking Full Disk Access permissions");
    auto home = platform::home_dir();
    if (!home) return false;

    for (const auto& folder : kProbeFolders) {
        auto probe = *home / folder;
        if (!probe_exists(probe)) continue;
        // Only the first existing folder decides.
        if (!can_list(probe)) return false;
        LOG_INFO(kTarget, "Full Disk Access confirmed", {"path", platform::lossy_utf8(probe)});
        return true;
    }
    auto fallback = *home / kFallbackProbeFolder;
    if (probe_exists(fallback)) return can_list(fallback);
    // Nothing to probe: a fresh account, or a system without the gate at all.
    return !platform::kHasProtectedDataGate;
}

Reply request_full_disk_access_command() {
    auto home = platform::home_dir();
    if (!home) return nullptr;
    for (size_t i = 0; i < kRequestFolderCount; ++i) {
        auto probe = *home / kProbeFolders[i];
        if (probe_exists(probe)) can_list(probe);  // the attempt itself is the request
    }
    return nullptr;
}

Reply open_full_disk_access_preferences_command() {
    if (auto opened = platform::open_protected_data_settings(); !opened) return fail(opened.error());
    return nullptr;
}

}  // namespace pelmora::permissions
