#include "permissions/access_probe.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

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

// The folder whose listing decides the check: the first probe folder that
// exists, else the fallback when it exists. None: nothing to probe.
std::optional<std::filesystem::path> deciding_folder(const std::filesystem::path& home) {
    for (const auto& folder : kProbeFolders) {
        if (auto probe = home / folder; probe_exists(probe)) return probe;
    }
    if (auto fallback = home / kFallbackProbeFolder; probe_exists(fallback)) return fallback;
    return std::nullopt;
}

}  // namespace

Reply check_full_disk_access_command() {
    logging::Span span("check_full_disk_access");
    LOG_DEBUG(kTarget, "Checking Full Disk Access permissions");
    auto home = platform::home_dir();
    if (!home) return false;
    auto probe = deciding_folder(*home);
    // Nothing to probe: a fresh account, or a system without the gate at all.
    if (!probe) return !platform::kHasProtectedDataGate;
    if (!can_list(*probe)) return false;
    LOG_INFO(kTarget, "Full Disk Access confirmed", {"path", platform::lossy_utf8(*probe)});
    return true;
}

Reply get_unreadable_folder_command() {
    auto home = platform::home_dir();
    if (!home) return nullptr;
    auto probe = deciding_folder(*home);
    if (!probe || can_list(*probe)) return nullptr;
    return platform::lossy_utf8(*probe);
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
