#pragma once
// The fingerprint store as the duplicate scan uses it: opened at the start
// of a scan (or left out, for that scan only, when it is busy, from a newer
// version or cannot be made; a damaged one is set aside and made anew),
// asked about each file of a shared size before any reading, and told what
// the scan read once it is done; then pruned.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "duplicates/content_prints.hpp"
#include "store/fingerprints.hpp"

namespace pelmora::duplicates {

struct FingerprintUse {
    bool enabled = true;
    // Where the store is; none: $XDG_CACHE_HOME/pelmora/fingerprints.sqlite.
    std::optional<std::filesystem::path> path;
    // The file system a device number stands for; none: its UUID where
    // /dev/disk/by-uuid gives one, else the number (platform::volume_identity).
    std::function<std::string(uint64_t device)> volume_of;
    // A file whose status changed this little before the scan began is read
    // every time: a change within the file system's clock tick would leave
    // its times as they were.
    std::chrono::nanoseconds settled = std::chrono::seconds(2);
    store::FingerprintLimits limits;
    store::CacheOptions wait;
    // The day the scan counts as today (days since 1970); none: the clock's.
    std::optional<int64_t> day;
};

class StoredPrints {
public:
    explicit StoredPrints(const FingerprintUse& use);
    StoredPrints(const StoredPrints&) = delete;
    StoredPrints& operator=(const StoredPrints&) = delete;

    // The scan's ledger: it asks and tells the store only when one is used
    // for this scan, and counts the files read either way.
    PrintLedger* ledger() { return &ledger_; }
    // Stores what was learnt and prunes the store: after a complete scan only.
    void finish();
    uint64_t files_read() const { return ledger_.files_read; }
    uint64_t files_from_store() const { return ledger_.files_from_store; }

private:
    void look_up(std::span<const Candidate* const> files, const PrintLedger::Known& known);
    const std::string& volume(uint64_t device);
    store::FingerprintKey key_of(uint64_t device, uint64_t inode, uint64_t size, int64_t mtime_ns,
                                 int64_t ctime_ns);

    FingerprintUse use_;
    std::optional<store::FingerprintStore> store_;
    PrintLedger ledger_;
    int64_t started_ns_ = 0;
    std::optional<std::unordered_map<uint64_t, std::string>> uuids_;
    std::unordered_map<uint64_t, std::string> volumes_;
    std::vector<std::pair<store::FingerprintKey, store::Fingerprint>> learnt_;
};

}  // namespace pelmora::duplicates
