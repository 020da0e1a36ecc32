#include "store/fingerprints.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "logging/log.hpp"
#include "store/statement.hpp"

namespace pelmora::store {

namespace {

constexpr const char* kFingerprintsLog = "pelmora_lib::store";

int64_t as_int(uint64_t v) { return static_cast<int64_t>(v); }

// Runs `body` inside one write transaction: committed when it answers
// SQLITE_OK, rolled back otherwise (nothing of it is kept).
template <class Body>
int in_transaction(CacheDatabase& db, Body body) {
    int rc = execute(db.handle(), "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
        rc = body();
        if (rc == SQLITE_OK) rc = execute(db.handle(), "COMMIT");
        if (rc != SQLITE_OK) execute(db.handle(), "ROLLBACK");
    }
    db.report(rc);
    return rc;
}

int64_t pragma_value(sqlite3* db, const char* pragma) {
    Statement read(db, pragma);
    return read.step() == SQLITE_ROW ? read.integer(0) : 0;
}

}  // namespace

int64_t today() {
    using namespace std::chrono;
    return duration_cast<days>(system_clock::now().time_since_epoch()).count();
}

std::expected<FingerprintStore, CacheOpenError> FingerprintStore::open(const std::filesystem::path& path,
                                                                      const CacheOptions& options) {
    auto db = open_cache_database(path, kFingerprintSchema, options);
    if (!db) return std::unexpected(db.error());
    return FingerprintStore(std::move(*db));
}

std::optional<int64_t> FingerprintStore::volume_id(const std::string& identity, bool create) {
    auto known = volumes_.find(identity);
    if (known != volumes_.end() && (known->second || !create)) return known->second;
    std::optional<int64_t> id;
    Statement read(db_.handle(), "SELECT id FROM fingerprint_volumes WHERE identity = ?1");
    read.bind(1, identity);
    int rc = read.step();
    if (rc == SQLITE_ROW) {
        id = read.integer(0);
    } else if (rc == SQLITE_DONE && create) {
        Statement add(db_.handle(), "INSERT INTO fingerprint_volumes(identity) VALUES (?1)");
        add.bind(1, identity);
        rc = add.step();
        if (rc == SQLITE_DONE) id = sqlite3_last_insert_rowid(db_.handle());
    }
    db_.report(rc);
    volumes_[identity] = id;
    return id;
}

std::optional<Fingerprint> FingerprintStore::find(const FingerprintKey& key) {
    const FileState file{.inode = key.inode, .size = key.size, .mtime_ns = key.mtime_ns, .ctime_ns = key.ctime_ns};
    std::optional<Fingerprint> found;
    find_all(key.volume, std::span(&file, 1), [&](size_t, const Fingerprint& print) { found = print; });
    return found;
}

void FingerprintStore::find_all(const std::string& volume_identity, std::span<const FileState> files,
                                const std::function<void(size_t, const Fingerprint&)>& found) {
    if (db_.damaged() || busy_ || files.empty()) return;
    auto volume = volume_id(volume_identity, false);
    if (!volume) return;
    // Prepared once per store: a scan may ask for several volumes.
    if (!lookup_) {
        lookup_ = std::make_unique<Statement>(db_.handle(),
                                              "SELECT size, mtime_ns, ctime_ns, ends, sha256, seen FROM fingerprints "
                                              "WHERE volume = ?1 AND inode = ?2");
    }
    Statement& read = *lookup_;
    if (!read.ok()) return;
    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::ranges::sort(order, {}, [&](size_t i) { return files[i].inode; });
    // Without it every lookup would be a transaction of its own. Should it
    // fail, each lookup still reads on its own.
    const bool batched = execute(db_.handle(), "BEGIN") == SQLITE_OK;
    for (size_t i : order) {
        const FileState& file = files[i];
        read.bind(1, *volume);
        read.bind(2, as_int(file.inode));
        const int rc = read.step();
        if (rc == SQLITE_ROW && read.integer(0) == as_int(file.size) && read.integer(1) == file.mtime_ns &&
            read.integer(2) == file.ctime_ns) {
            auto ends = read.blob(3);
            auto sha = read.blob(4);
            if (ends.size() == 32 && (sha.empty() || sha.size() == 32)) {
                Fingerprint print;
                std::ranges::copy(ends, print.ends.begin());
                if (!sha.empty()) std::ranges::copy(sha, print.sha256.emplace().begin());
                found_.push_back({{*volume, file.inode}, read.integer(5)});
                found(i, print);
            }
        } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            db_.report(rc);
            // Each lookup would wait its whole busy time again: one wait per scan is all it gets.
            busy_ = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
            read.reset();
            if (busy_ || db_.damaged()) break;
        }
        read.reset();
    }
    if (batched) execute(db_.handle(), "COMMIT");
}

bool FingerprintStore::remember(std::span<const std::pair<FingerprintKey, Fingerprint>> rows, int64_t day) {
    if (db_.damaged() || busy_) return false;
    const int rc = in_transaction(db_, [&] {
        Statement put(db_.handle(),
                      "INSERT OR REPLACE INTO fingerprints(volume, inode, size, mtime_ns, ctime_ns, ends, sha256, seen)"
                      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        if (!put.ok()) return put.prepared();
        for (const auto& [key, print] : rows) {
            auto volume = volume_id(key.volume, true);
            if (!volume) return sqlite3_errcode(db_.handle());
            put.bind(1, *volume);
            put.bind(2, as_int(key.inode));
            put.bind(3, as_int(key.size));
            put.bind(4, key.mtime_ns);
            put.bind(5, key.ctime_ns);
            put.bind(6, std::span<const uint8_t>(print.ends));
            if (print.sha256) put.bind(7, std::span<const uint8_t>(*print.sha256));
            put.bind(8, day);
            const int step = put.step();
            put.reset();
            if (step != SQLITE_DONE) return step;
        }
        Statement seen(db_.handle(), "UPDATE fingerprints SET seen = ?3 WHERE volume = ?1 AND inode = ?2");
        if (!seen.ok()) return seen.prepared();
        std::ranges::sort(found_);
        for (const auto& [where, last] : found_) {
            if (last >= day) continue;
            seen.bind(1, where.first);
            seen.bind(2, as_int(where.second));
            seen.bind(3, day);
            const int step = seen.step();
            seen.reset();
            if (step != SQLITE_DONE) return step;
        }
        return SQLITE_OK;
    });
    if (rc != SQLITE_OK) {
        // Ids read inside the rolled-back transaction may not exist.
        volumes_.clear();
        LOG_WARN(kFingerprintsLog, "Fingerprints not stored", {"rows", rows.size()}, {"reason", sqlite3_errstr(rc)});
        return false;
    }
    found_.clear();
    return true;
}

uint64_t FingerprintStore::bytes_used() {
    const int64_t pages = pragma_value(db_.handle(), "PRAGMA page_count") -
                          pragma_value(db_.handle(), "PRAGMA freelist_count");
    return static_cast<uint64_t>(std::max<int64_t>(pages, 0) * pragma_value(db_.handle(), "PRAGMA page_size"));
}

std::optional<PruneCounts> FingerprintStore::prune(int64_t day, const FingerprintLimits& limits) {
    if (db_.damaged() || busy_) return std::nullopt;
    PruneCounts counts;
    int rc = in_transaction(db_, [&] {
        // Finding unseen rows reads the whole table: once a day is enough.
        Statement last(db_.handle(), "SELECT value FROM fingerprint_facts WHERE name = 'pruned_day'");
        int step = last.step();
        if (step != SQLITE_ROW && step != SQLITE_DONE) return step;
        const bool pruned_today = step == SQLITE_ROW && last.integer(0) == day;
        last.reset();
        if (!pruned_today) {
            Statement unseen(db_.handle(), "DELETE FROM fingerprints WHERE seen <= ?1");
            unseen.bind(1, day - limits.unseen_days);
            step = unseen.step();
            if (step != SQLITE_DONE) return step;
            counts.unseen = static_cast<uint64_t>(sqlite3_changes64(db_.handle()));
            Statement note(db_.handle(),
                           "INSERT OR REPLACE INTO fingerprint_facts(name, value) VALUES ('pruned_day', ?1)");
            note.bind(1, day);
            step = note.step();
            if (step != SQLITE_DONE) return step;
        }
        // Over the limit: down to three quarters of it, so the next scans do
        // not each remove a handful of rows.
        const uint64_t used = bytes_used();
        if (used <= limits.max_bytes) return SQLITE_OK;
        const int64_t rows = pragma_value(db_.handle(), "SELECT count(*) FROM fingerprints");
        const double keep = static_cast<double>(limits.max_bytes) * 0.75 / static_cast<double>(used);
        const auto drop = static_cast<int64_t>(static_cast<double>(rows) * (1.0 - keep)) + 1;
        Statement oldest(db_.handle(),
                         "DELETE FROM fingerprints WHERE (volume, inode) IN "
                         "(SELECT volume, inode FROM fingerprints ORDER BY seen LIMIT ?1)");
        oldest.bind(1, drop);
        step = oldest.step();
        if (step != SQLITE_DONE) return step;
        counts.over_size = static_cast<uint64_t>(sqlite3_changes64(db_.handle()));
        return SQLITE_OK;
    });
    if (rc != SQLITE_OK) return std::nullopt;
    // Freed pages go back to the file system.
    if (counts.unseen + counts.over_size > 0) execute(db_.handle(), "PRAGMA incremental_vacuum");
    return counts;
}

bool FingerprintStore::clear() {
    const int rc = in_transaction(db_, [&] {
        return execute(db_.handle(), "DELETE FROM fingerprints; DELETE FROM fingerprint_volumes;");
    });
    volumes_.clear();
    found_.clear();
    if (rc != SQLITE_OK) return false;
    execute(db_.handle(), "PRAGMA incremental_vacuum");
    return true;
}

std::optional<std::string> clear_fingerprints(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return std::nullopt;
    auto store = FingerprintStore::open(path);
    if (!store) {
        // Not ours to read: nothing of it is used; a damaged one was set aside already.
        if (store.error().kind == CacheOpenError::Kind::Newer) return std::nullopt;
        return fmt::format("Could not forget the file fingerprints: {}", store.error().message);
    }
    if (!store->clear()) return std::string("Could not forget the file fingerprints: the store is busy");
    LOG_INFO(kFingerprintsLog, "File fingerprints forgotten");
    return std::nullopt;
}

}  // namespace pelmora::store
