#pragma once
// Summaries of earlier scans, kept in the cache database so a scan can say
// what grew since the one before. They hold paths, so they stay in the
// user's own cache folder (the file 0600). They are a convenience: a
// history that is damaged, locked by another process or out of reach costs
// the comparison, never the scan (a warning record says what happened).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/reply.hpp"
#include "history/scan_summary.hpp"

namespace pelmora::history {

// Where a summary comes from: the scans measure differently (the explorer
// allocated blocks, `pelmora usage` file lengths), so each compares only
// with its own kind.
inline constexpr std::string_view kExplorerSource = "explorer";
inline constexpr std::string_view kUsageSource = "usage";

inline constexpr uint32_t kDefaultScansKept = 10;
inline constexpr uint32_t kMostScansKept = 100;

// A scan as the history lists it; `time` in milliseconds since 1970 names it.
struct StoredScan {
    int64_t time = 0;
    uint64_t size = 0;
    uint64_t file_count = 0;
    // What it was made with (scan_settings.hpp); none for scans stored before
    // settings were recorded, which are never compared with.
    std::optional<std::string> settings;
};

struct HistoryRequest {
    std::string_view source;
    std::string target;
    // The stored scan to compare with (its time); the latest made with the
    // same `settings` when not given.
    std::optional<int64_t> compare_with;
    uint32_t keep = kDefaultScansKept;  // per target, oldest pruned first
    std::string settings;               // what the scan is made with (scan_settings.hpp)
};

struct EarlierScan {
    StoredScan scan;
    SizesByPath sizes;
};

// Reads the scan to compare with, then stores `summary` (of a scan of
// `total_files` files) as the newest of its target and prunes the oldest
// beyond `keep`. nullopt when there is nothing to compare with.
std::optional<EarlierScan> compare_and_remember(const HistoryRequest& request, const ScanSummary& summary,
                                                uint64_t total_files);

// Fails, with the reason for people, when `request.compare_with` names a
// stored scan made with other settings. Asked before a scan starts, so a
// comparison that cannot be made costs no walk; a history that cannot be
// read passes (the scan then goes without comparison, as always).
Result<void> check_comparable(const HistoryRequest& request);

// The stored scans of a target, newest first.
Result<std::vector<StoredScan>> list_scan_history(std::string_view source, const std::string& target);

// Forgets every stored summary; answers how many there were.
Result<uint64_t> clear_scan_history();

void to_json(Json& j, const StoredScan& scan);

// `source` is "explorer" or "usage"; anything else is refused.
Reply list_scan_history_command(std::string_view source, const std::string& target);
Reply clear_scan_history_command();

}  // namespace pelmora::history
