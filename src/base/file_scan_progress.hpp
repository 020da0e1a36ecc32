#pragma once
// Progress of the file scans behind the Smart Scan (junk, large files,
// duplicates): files examined, the folder being read and, for the duplicate
// scan, bytes hashed out of the bytes still to hash. Counting is safe from
// several threads; reports leave at most every 100 ms, plus one at the end.
// A default-constructed reporter counts but never sends.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "base/cancel_token.hpp"
#include "base/reply.hpp"
#include "base/unreadable_folders.hpp"
#include "base/user_rules.hpp"

namespace pelmora {

class FileScanProgress {
public:
    using Send = std::function<void(const Json& payload)>;

    FileScanProgress() = default;
    // `scan` names the scan in the payload ("junk", "large_files", "duplicates");
    // `hashing` adds the byte figures.
    FileScanProgress(std::string scan_id, std::string scan, bool hashing, Send send)
        : scan_id_(std::move(scan_id)), scan_(std::move(scan)), hashing_(hashing), send_(std::move(send)) {}

    // One file examined; `path` is the file's, its folder is reported.
    void file_seen(std::string_view path) {
        files_.fetch_add(1, std::memory_order_relaxed);
        if (send_) maybe_report(folder_of(path));
    }
    // Bytes that will be read for hashing.
    void to_hash(uint64_t bytes) { to_hash_.fetch_add(bytes, std::memory_order_relaxed); }
    // Bytes read, and bytes that no longer will be (a file dropped early).
    void hashed(uint64_t bytes) {
        const uint64_t before = hashed_.fetch_add(bytes, std::memory_order_relaxed);
        if (!send_) return;
        // The switch from walking to hashing is shown at once.
        if (before == 0) {
            finish();
            return;
        }
        maybe_report({});
    }
    void not_hashed(uint64_t bytes) { to_hash_.fetch_sub(bytes, std::memory_order_relaxed); }
    // Files whose content was read, and files settled from the fingerprint
    // store instead (a file taken from the store and then read after all
    // moves from one count to the other).
    void file_read() { files_read_.fetch_add(1, std::memory_order_relaxed); }
    void file_from_store() { files_from_store_.fetch_add(1, std::memory_order_relaxed); }
    void file_read_after_all() {
        files_from_store_.fetch_sub(1, std::memory_order_relaxed);
        files_read_.fetch_add(1, std::memory_order_relaxed);
    }

    // A report whatever the throttle says; the last one.
    void finish() {
        if (!send_) return;
        std::lock_guard lock(mu_);
        report_locked();
    }

    uint64_t files() const { return files_.load(std::memory_order_relaxed); }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{100};

    static std::string_view folder_of(std::string_view path) {
        size_t slash = path.rfind('/');
        if (slash == std::string_view::npos) return {};
        return path.substr(0, slash == 0 ? 1 : slash);
    }

    void maybe_report(std::string_view folder) {
        const auto now = Clock::now().time_since_epoch().count();
        if (now < next_.load(std::memory_order_relaxed)) return;
        std::unique_lock lock(mu_, std::try_to_lock);
        if (!lock.owns_lock() || now < next_.load(std::memory_order_relaxed)) return;
        if (!folder.empty()) folder_.assign(folder);
        report_locked();
    }

    void report_locked() {
        Json payload{
            {"scan_id", scan_id_}, {"scan", scan_}, {"files_scanned", files()}, {"current_folder", folder_}};
        if (hashing_) {
            payload["bytes_hashed"] = hashed_.load(std::memory_order_relaxed);
            payload["bytes_to_hash"] = to_hash_.load(std::memory_order_relaxed);
            payload["files_read"] = files_read_.load(std::memory_order_relaxed);
            payload["files_from_store"] = files_from_store_.load(std::memory_order_relaxed);
        }
        next_.store((Clock::now() + kInterval).time_since_epoch().count(), std::memory_order_relaxed);
        // A lost progress report must never stop the scan.
        try {
            send_(payload);
        } catch (...) {
        }
    }

    std::string scan_id_;
    std::string scan_;
    bool hashing_ = false;
    Send send_;
    std::atomic<uint64_t> files_{0};
    std::atomic<uint64_t> hashed_{0};
    std::atomic<uint64_t> to_hash_{0};
    std::atomic<uint64_t> files_read_{0};
    std::atomic<uint64_t> files_from_store_{0};
    std::atomic<Clock::rep> next_{0};
    std::mutex mu_;
    std::string folder_;  // guarded by mu_
};

// What a file scan is given from outside: when to stop and where to report.
struct ScanControl {
    const CancelToken* cancel = nullptr;
    FileScanProgress* progress = nullptr;
    // Where the scan's walks count the folders they could not read.
    UnreadableFolders* unreadable = nullptr;
    // What the user asked to leave alone; every walk of the scan leaves it out.
    const UserRules* rules = nullptr;

    bool stopped() const { return cancelled(cancel); }
    void file_seen(std::string_view path) const {
        if (progress) progress->file_seen(path);
    }
};

}  // namespace pelmora
