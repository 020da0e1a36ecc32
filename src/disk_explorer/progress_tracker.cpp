#include "disk_explorer/progress_tracker.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace pelmora::disk_explorer {
namespace {

using Seconds = std::chrono::duration<double>;

constexpr double kEstimateAfterSeconds = 3.0;
constexpr double kRateWindowSeconds = 2.0;
constexpr double kRateSmoothing = 0.3;  // weight of the newest measurement
constexpr double kMinRate = 1000.0;     // bytes per second below which no estimate is made
constexpr double kMaxEstimateSeconds = 3600.0;
constexpr double kEstimateStep = 5.0;

std::atomic<uint64_t> g_newest_generation{0};

}  // namespace

ProgressTracker::ProgressTracker(EventSink sink, uint64_t total_items, Clock clock,
                                 std::optional<std::string> scan_id)
    : scan_id_(std::move(scan_id)),
      generation_(scan_id_ ? 0 : ++g_newest_generation),
      sink_(std::move(sink)),
      clock_(std::move(clock)),
      total_items_(total_items) {
    start_ = clock_();
    // Starting in the past makes the first throttled update report at once.
    last_report_ = start_ - std::chrono::milliseconds(100);
    last_rate_time_ = start_;
}

void ProgressTracker::update_file(std::string_view path, uint64_t size) {
    add(ScanCounts{0, 1, size}, path);
}

void ProgressTracker::update_folder(std::string_view path) {
    add(ScanCounts{1, 0, 0}, path);
}

void ProgressTracker::update_small_directory(std::string_view path, uint64_t size) {
    add(ScanCounts{1, 0, size}, path);
}

void ProgressTracker::add(const ScanCounts& counts, std::string_view path) {
    std::lock_guard lock(mutex_);
    add_locked(counts, path);
}

void ProgressTracker::add_locked(const ScanCounts& counts, std::string_view path) {
    counts_ += counts;
    const TimePoint now = clock_();
    if (now - last_report_ >= report_interval_) emit_locked(path, now);
}

void ProgressTracker::begin_item(std::string path) {
    std::lock_guard lock(mutex_);
    current_folder_ = std::move(path);
    item_base_ = counts_;
    emit_locked(std::nullopt, clock_());
}

void ProgressTracker::settle_item(const ScanCounts& item_counts) {
    std::lock_guard lock(mutex_);
    counts_ = item_base_;
    counts_ += item_counts;
}

void ProgressTracker::complete_item() {
    std::lock_guard lock(mutex_);
    ++completed_items_;
}

void ProgressTracker::emit_progress(std::optional<std::string_view> current_file) {
    std::lock_guard lock(mutex_);
    emit_locked(current_file, clock_());
}

void ProgressTracker::emit_locked(std::optional<std::string_view> current_file, TimePoint now) {
    percent_complete_ =
        total_items_ == 0 ? 0.0
                          : static_cast<double>(completed_items_) / static_cast<double>(total_items_) * 100.0;
    ScanProgress progress;
    progress.current_folder = current_folder_;
    if (current_file) progress.current_file = std::string(*current_file);
    progress.folders_scanned = counts_.folders;
    progress.files_scanned = counts_.files;
    progress.bytes_scanned = counts_.bytes;
    progress.percent_complete = percent_complete_;
    progress.estimated_seconds_remaining = estimate_locked(now);
    send(progress);
    last_report_ = now;
}

std::optional<double> ProgressTracker::estimate_locked(TimePoint now) {
    const double elapsed = Seconds(now - start_).count();
    if (elapsed < kEstimateAfterSeconds || completed_items_ == 0) return std::nullopt;

    const double since_rate = Seconds(now - last_rate_time_).count();
    if (since_rate >= kRateWindowSeconds && counts_.bytes > bytes_at_last_rate_) {
        const double momentary = static_cast<double>(counts_.bytes - bytes_at_last_rate_) / since_rate;
        rate_ = rate_ == 0.0 ? momentary : kRateSmoothing * momentary + (1.0 - kRateSmoothing) * rate_;
        last_rate_time_ = now;
        bytes_at_last_rate_ = counts_.bytes;
    }
    if (rate_ < kMinRate) return std::nullopt;
    if (completed_items_ == total_items_) return 0.0;

    // Assumes the remaining items are as large, on average, as the finished ones.
    const double remaining_bytes = static_cast<double>(counts_.bytes) /
                                   static_cast<double>(completed_items_) *
                                   static_cast<double>(total_items_ - completed_items_);
    const double seconds = std::min(remaining_bytes / rate_, kMaxEstimateSeconds);
    return std::round(seconds / kEstimateStep) * kEstimateStep;
}

void ProgressTracker::emit_final() {
    std::lock_guard lock(mutex_);
    ScanProgress progress;
    progress.current_folder = "Complete";
    progress.folders_scanned = counts_.folders;
    progress.files_scanned = counts_.files;
    progress.bytes_scanned = counts_.bytes;
    progress.percent_complete = 100.0;
    progress.estimated_seconds_remaining = 0.0;
    send(progress);
}

void ProgressTracker::send(const ScanProgress& progress) {
    if (!sink_ || (!scan_id_ && generation_ != g_newest_generation.load())) return;
    // A lost progress event must never stop the scan.
    try {
        Json payload(progress);
        if (scan_id_) payload["scan_id"] = *scan_id_;
        sink_(std::string(kScanProgressEvent), payload);
    } catch (...) {
    }
}

ScanCounts ProgressTracker::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

double ProgressTracker::percent_complete() const {
    std::lock_guard lock(mutex_);
    return percent_complete_;
}

}  // namespace pelmora::disk_explorer
