#pragma once
// The hooks the scans call once they have their answer: compare it with an
// earlier scan of the same target (each entry's `previous_size`, the root's
// `previous_scan_time`) and remember it for the next one.
#include <cstdint>
#include <optional>
#include <string>

#include "base/reply.hpp"
#include "disk_explorer/records.hpp"
#include "history/scan_history.hpp"

namespace pelmora::history {

// What the caller asked of the history.
struct HistoryChoice {
    bool remember = true;                 // false: neither compared nor remembered
    std::optional<int64_t> compare_with;  // a stored scan's time; the latest when not given
    uint32_t keep = kDefaultScansKept;
    std::string settings;  // what the scan is made with (scan_settings.hpp)
};

// Fails when `choice.compare_with` names a stored scan of `target` made with
// other settings; asked before the scan.
Result<void> check_comparable(std::string_view source, const std::string& target,
                              const HistoryChoice& choice);

// An explorer answer for `target` (the `targetPath` as given, "home" when
// absent). Every node gets a `previous_size`, null where there is none; the
// answer names the settings it was compared and remembered under.
void compare_explorer_scan(disk_explorer::ExplorerResult& result, const std::string& target,
                           const HistoryChoice& choice);

// A `disk_usage` answer (a folder's entries) for the folder `target`. With
// `choice.remember`, every entry gets a `previous_size` and the root a
// `previous_scan_time`, null where there is none; otherwise the answer stays
// as it is.
void compare_usage_answer(Json& answer, const std::string& target, const HistoryChoice& choice);

}  // namespace pelmora::history
