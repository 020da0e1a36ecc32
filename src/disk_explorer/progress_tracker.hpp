#pragma once
// The explorer scan's progress reporting: running counts, a percentage over
// the top-level items, a smoothed time estimate, and "scan_progress" events
// throttled to one per report interval.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/events.hpp"
#include "disk_explorer/records.hpp"

namespace pelmora::disk_explorer {

struct ScanCounts {
    uint64_t folders = 0;
    uint64_t files = 0;
    uint64_t bytes = 0;

    ScanCounts& operator+=(const ScanCounts& o) {
        folders += o.folders;
        files += o.files;
        bytes += o.bytes;
        return *this;
    }
    bool empty() const { return folders == 0 && files == 0 && bytes == 0; }
    friend bool operator==(const ScanCounts&, const ScanCounts&) = default;
};

inline constexpr std::string_view kScanProgressEvent = "scan_progress";

// One per scan. Every public operation takes the tracker's own lock, so the
// counts in a report are consistent and reports leave in the order made.
// A scan given an id reports under it ("scan_id") from start to its final
// report, whatever else runs. Reports without an id cannot be told apart, so
// among scans without one the newest owns the event: an older scan that the
// user left keeps counting but stays silent instead of mixing into the newer
// page.
class ProgressTracker {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;

    ProgressTracker(EventSink sink, uint64_t total_items, Clock clock = &std::chrono::steady_clock::now,
                    std::optional<std::string> scan_id = std::nullopt);

    // Counting, each followed by a throttled report naming `path`.
    void update_file(std::string_view path, uint64_t size);
    void update_folder(std::string_view path);
    void update_small_directory(std::string_view path, uint64_t size);
    // Several counts at once, with one throttled report naming `path`.
    void add(const ScanCounts& counts, std::string_view path);

    // A new top-level item: makes it the current folder and reports at once.
    void begin_item(std::string path);
    // Replaces what was counted since begin_item() with the item's exact
    // counts (the counts added while walking may run ahead of them where a
    // folder turns out to have been reached before).
    void settle_item(const ScanCounts& item_counts);
    void complete_item();

    // An unthrottled report (no current file when `current_file` is empty).
    void emit_progress(std::optional<std::string_view> current_file);
    void emit_final();

    ScanCounts counts() const;
    double percent_complete() const;

private:
    void add_locked(const ScanCounts& counts, std::string_view path);
    void emit_locked(std::optional<std::string_view> current_file, TimePoint now);
    std::optional<double> estimate_locked(TimePoint now);
    void send(const ScanProgress& progress);

    mutable std::mutex mutex_;
    const std::optional<std::string> scan_id_;
    const uint64_t generation_;  // 0 for a scan with an id
    EventSink sink_;
    Clock clock_;
    std::string current_folder_;
    TimePoint start_;
    TimePoint last_report_;
    TimePoint last_rate_time_;
    std::chrono::milliseconds report_interval_{50};
    ScanCounts counts_;
    ScanCounts item_base_;  // counts when the current item began
    double percent_complete_ = 0.0;
    uint64_t total_items_ = 0;
    uint64_t completed_items_ = 0;
    double rate_ = 0.0;  // smoothed bytes per second
    uint64_t bytes_at_last_rate_ = 0;
};

}  // namespace pelmora::disk_explorer
