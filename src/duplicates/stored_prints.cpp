/*
 * Connects a PrintLedger to an on-disk fingerprint store for one scan. The constructor opens the
 * store, giving up quietly when disabled or without a path and with a log line when opening fails,
 * and only after opening installs the ledger's look_up and learn hooks. look_up hands stored
 * prints back to the ledger in per-volume batches; learn collects rows for files that look
 * settled; finish() writes them in key order, prunes, logs counts and closes the store. Each
 * device's volume identity is resolved once and cached.
 */
#include "duplicates/stored_prints.hpp"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "logging/log.hpp"
#include "platform/volume_identity.hpp"

namespace pelmora::duplicates {

namespace {

constexpr const char* kLog = "pelmora_lib::duplicates";

// Four 64-bit words in host byte order; print_of unpacks them in the same order, so a row read
// back on the same machine gives the same head and tail.
std::array<uint8_t, 32> ends_of(const ContentPrint& print) {
    std::array<uint8_t, 32> ends{};
    const uint64_t words[4] = {print.head.low, print.head.high, print.tail.low, print.tail.high};
    std::memcpy(ends.data(), words, sizeof words);
    return ends;
}

ContentPrint print_of(const store::Fingerprint& stored) {
    uint64_t words[4];
    std::memcpy(words, stored.ends.data(), sizeof words);
    // The digest stays empty unless the row carries a SHA-256.
    ContentPrint print{.head = {words[0], words[1]}, .tail = {words[2], words[3]}, .digest = std::nullopt};
    if (stored.sha256) std::memcpy(print.digest.emplace().data(), stored.sha256->data(), 32);
    return print;
}

int64_t now_ns() {
    using namespace std::chrono;
    // Wall-clock nanoseconds, compared in learn with file ctimes.
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

StoredPrints::StoredPrints(const FingerprintUse& use) : use_(use), started_ns_(now_ns()) {
    if (!use_.enabled) return;
    // An explicit path wins over the default cache location; with neither, the scan runs without a
    // store and without hooks.
    auto path = use_.path ? use_.path : store::cache_database_path();
    if (!path) return;
    auto opened = store::FingerprintStore::open(*path, use_.wait);
    if (!opened) {
        LOG_INFO(kLog, "Fingerprint store not used for this scan", {"reason", opened.error().message});
        return;
    }
    store_.emplace(std::move(*opened));
    // The hooks capture this, so they are valid only at this object's address.
    ledger_.look_up = [this](std::span<const Candidate* const> files, const PrintLedger::Known& known) {
        look_up(files, known);
    };
    ledger_.learn = [this](const FileFacts& facts, const ContentPrint& print) {
        // Skips files without an inode and files changed too close to the scan start: with settled
        // at 5 s and a start at T, a ctime of T−2 s is skipped and one of T−10 s is kept.
        if (facts.ino == 0 || facts.ctime_ns > started_ns_ - use_.settled.count()) return;
        store::Fingerprint row{.ends = ends_of(print), .sha256 = std::nullopt};
        if (print.digest) std::memcpy(row.sha256.emplace().data(), print.digest->data(), 32);
        learnt_.emplace_back(key_of(facts.dev, facts.ino, facts.size, facts.mtime_ns, facts.ctime_ns), row);
    };
}

void StoredPrints::look_up(std::span<const Candidate* const> files, const PrintLedger::Known& known) {
    // One volume at a time: the store reads each volume's files in inode order.
    std::vector<size_t> order;
    // Files with inode 0 are left out, as the store is keyed by inode.
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i]->inode != 0) order.push_back(i);
    }
    std::ranges::sort(order, {}, [&](size_t i) { return files[i]->device; });
    std::vector<store::FileState> states;
    for (size_t begin = 0; begin < order.size();) {
        const uint64_t device = files[order[begin]]->device;
        size_t end = begin;
        states.clear();
        // Each run of equal devices is one batch; the callback's s indexes states, and order[begin
        // + s] maps it back to the caller's index in files.
        for (; end < order.size() && files[order[end]]->device == device; ++end) {
            const Candidate& file = *files[order[end]];
            states.push_back({.inode = file.inode, .size = file.size, .mtime_ns = file.mtime_ns,
                              .ctime_ns = file.ctime_ns});
        }
        store_->find_all(volume(device), states, [&](size_t s, const store::Fingerprint& stored) {
            known(order[begin + s], print_of(stored));
        });
        begin = end;
    }
}

const std::string& StoredPrints::volume(uint64_t device) {
    auto known = volumes_.find(device);
    if (known != volumes_.end()) return known->second;
    std::string identity;
    // A supplied volume_of replaces the platform lookup; the UUID table is read lazily, at most
    // once per object.
    if (use_.volume_of) {
        identity = use_.volume_of(device);
    } else {
        if (!uuids_) uuids_ = platform::uuids_by_device();
        identity = platform::volume_identity(device, *uuids_);
    }
    return volumes_.emplace(device, std::move(identity)).first->second;
}

store::FingerprintKey StoredPrints::key_of(uint64_t device, uint64_t inode, uint64_t size, int64_t mtime_ns,
                                           int64_t ctime_ns) {
    return {.volume = volume(device), .inode = inode, .size = size, .mtime_ns = mtime_ns, .ctime_ns = ctime_ns};
}

void StoredPrints::finish() {
    if (!store_) return;
    // use_.day, when set, overrides today's day number.
    const int64_t day = use_.day.value_or(store::today());
    // In key order: the rows land next to one another in the store's pages.
    std::ranges::sort(learnt_, [](const auto& a, const auto& b) {
        return std::tie(a.first.volume, a.first.inode) < std::tie(b.first.volume, b.first.inode);
    });
    // Pruning runs even when writing fails, and the log then reports 0 rows written.
    const bool stored = store_->remember(learnt_, day);
    auto pruned = store_->prune(day, use_.limits);
    LOG_INFO(kLog, "Fingerprint store updated", {"rows_written", stored ? learnt_.size() : 0},
             {"files_read", ledger_.files_read}, {"files_from_store", ledger_.files_from_store},
             {"rows_pruned", pruned ? pruned->unseen + pruned->over_size : 0});
    // Releasing the rows and the store makes a second finish() return at once.
    learnt_.clear();
    store_.reset();
}

}  // namespace pelmora::duplicates
