#pragma once
// The fingerprint store: what the duplicate scan learnt of a file's content
// (the fast hashes of its first and last blocks, the SHA-256 of the whole
// when it was read whole), kept under everything that tells the file and its
// state: the file system (volume_identity), the inode, the size, and the
// modification and status-change times in nanoseconds. A row answers only
// when every one of those still matches; any change to a file (a rewrite,
// even with its times set back, a rename over it, a new hard link) moves its
// status-change time, and the row is of no more use.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/cache_database.hpp"
#include "store/statement.hpp"

namespace pelmora::store {

inline constexpr FeatureSchema kFingerprintSchema{
    .name = "fingerprints",
    .version = 1,
    .create = "CREATE TABLE IF NOT EXISTS fingerprint_volumes("
              "  id INTEGER PRIMARY KEY, identity TEXT NOT NULL UNIQUE);"
              "CREATE TABLE IF NOT EXISTS fingerprints("
              "  volume INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL,"
              "  mtime_ns INTEGER NOT NULL, ctime_ns INTEGER NOT NULL,"
              "  ends BLOB NOT NULL, sha256 BLOB, seen INTEGER NOT NULL,"
              "  PRIMARY KEY (volume, inode)) WITHOUT ROWID;"
              "CREATE TABLE IF NOT EXISTS fingerprint_facts(name TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID;",
    .drop = "DROP TABLE IF EXISTS fingerprints; DROP TABLE IF EXISTS fingerprint_volumes;"
            "DROP TABLE IF EXISTS fingerprint_facts;",
};

struct FingerprintKey {
    std::string volume;  // platform::volume_identity
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;
};

using Sha256Bytes = std::array<uint8_t, 32>;

// A file of one volume as a walk saw it: what else a stored row must match.
struct FileState {
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;
};

struct Fingerprint {
    std::array<uint8_t, 32> ends{};  // fast hash of the first block, then of the last
    std::optional<Sha256Bytes> sha256;
};

struct FingerprintLimits {
    uint64_t max_bytes = 256ull << 20;
    int64_t unseen_days = 90;
};

// Days since 1970 (UTC) now: the store's measure of when a row was last seen.
int64_t today();

struct PruneCounts {
    uint64_t unseen = 0;     // rows of files not seen for too long
    uint64_t over_size = 0;  // rows removed, longest unseen first, to fit the size limit
};

class FingerprintStore {
public:
    static std::expected<FingerprintStore, CacheOpenError> open(const std::filesystem::path& path,
                                                               const CacheOptions& options = {});

    // The fingerprint stored for the file, when every key matches.
    std::optional<Fingerprint> find(const FingerprintKey& key);
    // Calls `found(i, print)` for each of `files` (of the volume `volume`)
    // whose stored row matches every key. One read transaction for all, in
    // inode order: a scan's many questions take the lock once and read each
    // page of the table once, and the store is never read into memory.
    void find_all(const std::string& volume, std::span<const FileState> files,
                  const std::function<void(size_t, const Fingerprint&)>& found);
    // Writes `rows` (new or replacing), and marks the rows found since
    // opening as seen `day`, in one transaction: on any failure (another
    // process writing longer than the wait, a full disk) none of it is
    // written and the rows stored before stay as they were.
    bool remember(std::span<const std::pair<FingerprintKey, Fingerprint>> rows, int64_t day);
    // Removes rows unseen for `limits.unseen_days` days, then the longest
    // unseen rows until the store fits in `limits.max_bytes`.
    std::optional<PruneCounts> prune(int64_t day, const FingerprintLimits& limits);
    // Every row; false when they could not be removed.
    bool clear();
    // A lookup found the store held by another process beyond the wait: the
    // store is left alone from then on (lookups find nothing, nothing is written).
    bool busy() const { return busy_; }

    // Bytes the store's pages hold (free pages left out).
    uint64_t bytes_used();
    CacheDatabase& database() { return db_; }

private:
    explicit FingerprintStore(CacheDatabase db) : db_(std::move(db)) {}
    std::optional<int64_t> volume_id(const std::string& identity, bool create);

    CacheDatabase db_;
    // Finalised before the connection closes (declared after it).
    std::unique_ptr<Statement> lookup_;
    bool busy_ = false;
    std::unordered_map<std::string, std::optional<int64_t>> volumes_;
    // Rows found, by volume id and inode, with the day they were last marked seen.
    std::vector<std::pair<std::pair<int64_t, uint64_t>, int64_t>> found_;
};

// Empties the store at `path` if there is one; an error message when it
// cannot be emptied.
std::optional<std::string> clear_fingerprints(const std::filesystem::path& path);

}  // namespace pelmora::store
