#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/events.hpp"
#include "base/cancel_token.hpp"
#include "base/reply.hpp"
#include "base/user_rules.hpp"
#include "disk_explorer/records.hpp"

namespace pelmora::disk_explorer {

struct ExplorerArgs {
    std::optional<std::string> target_path;
    std::optional<double> min_size_mb;
    std::optional<uint32_t> max_depth;
    std::optional<bool> force_rescan;
    std::optional<std::string> scan_id;  // named in the progress reports
    UserRules user_rules;                // what the user leaves alone
};

struct ScanEnvironment;

// The whole scan, against the given system; progress goes to `events`. A
// cancelled `cancel` ends it within a folder entry with "Scan cancelled".
Result<ExplorerResult> scan_disk_for_explorer(const ExplorerArgs& args, const ScanEnvironment& env,
                                              const EventSink& events, const CancelToken* cancel = nullptr);

// Runs inside its own task; progress goes to `events` as "scan_progress".
// `finish` sees a finished scan's result before it is answered (the scan
// history compares and remembers it there).
Reply scan_disk_for_explorer_command(const ExplorerArgs& args, const EventSink& events,
                                     const CancelToken* cancel = nullptr,
                                     const std::function<void(ExplorerResult&)>& finish = {});

}  // namespace pelmora::disk_explorer
