#include "history/scan_history.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "history/scan_settings.hpp"
#include "logging/log.hpp"
#include "overview/format_bytes.hpp"
#include "store/cache_database.hpp"
#include "store/statement.hpp"

namespace pelmora::history {
namespace {

constexpr const char* kHistoryLog = "pelmora_lib::history";

constexpr store::FeatureSchema kHistorySchema{
    .name = "scan_history",
    .version = 2,
    .create =
        "CREATE TABLE IF NOT EXISTS scan_summaries("
        "id INTEGER PRIMARY KEY, source TEXT NOT NULL, target TEXT NOT NULL, time INTEGER NOT NULL, "
        "size INTEGER NOT NULL, file_count INTEGER NOT NULL, summary BLOB NOT NULL, "
        "settings TEXT NOT NULL DEFAULT '');"
        "CREATE UNIQUE INDEX IF NOT EXISTS scan_summaries_by_target ON scan_summaries(source, target, time);",
    .drop = "DROP TABLE IF EXISTS scan_summaries;",
    // Scans stored before settings were recorded stay listed, with none.
    .upgrade = "ALTER TABLE scan_summaries ADD COLUMN settings TEXT NOT NULL DEFAULT '';",
};

// A scan waits this long at most for another process that holds the
// database, then goes on without its history.
constexpr store::CacheOptions kHistoryWait{.busy_wait = std::chrono::milliseconds(250)};

std::expected<store::CacheDatabase, std::string> open_history() {
    auto path = store::cache_database_path();
    if (!path) return std::unexpected("Could not find home directory");
    auto opened = store::open_cache_database(*path, kHistorySchema, kHistoryWait);
    if (!opened) return std::unexpected(opened.error().message);
    // Each scan opens and closes the database once; folding the log back into
    // it on every close would make a scan wait for the disk's flushes. SQLite
    // does that itself once the log has grown, and forgetting does it at once.
    sqlite3_db_config(opened->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return std::move(*opened);
}

// A failed statement: noted (damage sets the database aside on closing) and described.
std::string history_fault(store::CacheDatabase& db, int rc) {
    db.report(rc);
    return fmt::format("{} ({})", sqlite3_errmsg(db.handle()), sqlite3_errstr(rc));
}

// A stored scan's time as people read it, in the local time zone.
std::string local_time_text(int64_t time_ms) {
    const std::time_t seconds = static_cast<std::time_t>(time_ms / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return std::to_string(time_ms);
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) ? text : std::to_string(time_ms);
}

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Rows read as time, size, file_count, settings.
StoredScan stored_scan_at(const store::Statement& row) {
    std::string settings = row.text(3);
    return StoredScan{.time = row.integer(0),
                      .size = static_cast<uint64_t>(row.integer(1)),
                      .file_count = static_cast<uint64_t>(row.integer(2)),
                      .settings = settings.empty() ? std::nullopt : std::optional(std::move(settings))};
}

// The scan to compare with, or nullopt; a damaged summary counts as none.
std::optional<EarlierScan> read_earlier(store::CacheDatabase& db, const HistoryRequest& request) {
    store::Statement read(
        db.handle(), request.compare_with
                         ? "SELECT time, size, file_count, settings, summary FROM scan_summaries "
                           "WHERE source = ?1 AND target = ?2 AND settings = ?4 AND time = ?3"
                         : "SELECT time, size, file_count, settings, summary FROM scan_summaries "
                           "WHERE source = ?1 AND target = ?2 AND settings = ?4 ORDER BY time DESC LIMIT 1");
    if (!read.ok()) {
        LOG_WARN(kHistoryLog, "Scan history could not be read",
                 {"error", history_fault(db, read.prepared())});
        return std::nullopt;
    }
    read.bind(1, request.source);
    read.bind(2, request.target);
    if (request.compare_with) read.bind(3, *request.compare_with);
    read.bind(4, request.settings);
    const int rc = read.step();
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            LOG_WARN(kHistoryLog, "Scan history could not be read", {"error", history_fault(db, rc)});
        return std::nullopt;
    }
    auto summary = decode_summary(read.blob(4));
    if (!summary) {
        LOG_WARN(kHistoryLog, "A stored scan summary is damaged and was passed over",
                 {"time", read.integer(0)});
        return std::nullopt;
    }
    return EarlierScan{stored_scan_at(read), sizes_by_path(*summary)};
}

// Stores the summary as the newest of its target and prunes beyond `keep`,
// in one transaction. Its time is now, or just after the newest stored one
// when the clock says otherwise, so times name scans uniquely and in order.
int store_summary(store::CacheDatabase& db, const HistoryRequest& request, const ScanSummary& summary,
                  uint64_t total_files) {
    int rc = store::execute(db.handle(), "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    int64_t time = now_ms();
    {
        store::Statement newest(db.handle(),
                                "SELECT MAX(time) FROM scan_summaries WHERE source = ?1 AND target = ?2");
        newest.bind(1, request.source);
        newest.bind(2, request.target);
        rc = newest.step();
        if (rc == SQLITE_ROW) {
            time = std::max(time, newest.integer(0) + 1);
            rc = SQLITE_OK;
        }
    }
    if (rc == SQLITE_OK) {
        store::Statement insert(db.handle(),
                                "INSERT INTO scan_summaries(source, target, time, size, file_count, summary, "
                                "settings) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insert.bind(1, request.source);
        insert.bind(2, request.target);
        insert.bind(3, time);
        insert.bind(4, static_cast<int64_t>(summary.empty() ? 0 : summary.front().size));
        insert.bind(5, static_cast<int64_t>(total_files));
        const std::vector<uint8_t> blob = encode_summary(summary);
        insert.bind(6, std::span<const uint8_t>(blob));
        insert.bind(7, request.settings);
        rc = insert.step();
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc == SQLITE_OK) {
        store::Statement prune(db.handle(),
                               "DELETE FROM scan_summaries WHERE source = ?1 AND target = ?2 AND time NOT IN "
                               "(SELECT time FROM scan_summaries WHERE source = ?1 AND target = ?2 "
                               "ORDER BY time DESC LIMIT ?3)");
        prune.bind(1, request.source);
        prune.bind(2, request.target);
        prune.bind(3, static_cast<int64_t>(std::clamp<uint32_t>(request.keep, 1, kMostScansKept)));
        rc = prune.step();
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc == SQLITE_OK) rc = store::execute(db.handle(), "COMMIT");
    if (rc != SQLITE_OK) {
        store::execute(db.handle(), "ROLLBACK");
        return rc;
    }
    // Pages freed by the pruning go back to the file system.
    store::execute(db.handle(), "PRAGMA incremental_vacuum");
    return SQLITE_OK;
}

}  // namespace

std::optional<EarlierScan> compare_and_remember(const HistoryRequest& request, const ScanSummary& summary,
                                                uint64_t total_files) {
    auto db = open_history();
    if (!db) {
        LOG_WARN(kHistoryLog, "Scan history unavailable; the scan is not compared or remembered",
                 {"error", db.error()});
        return std::nullopt;
    }
    std::optional<EarlierScan> earlier = read_earlier(*db, request);
    const int rc = store_summary(*db, request, summary, total_files);
    if (rc != SQLITE_OK) {
        LOG_WARN(kHistoryLog, "Scan summary not remembered", {"error", history_fault(*db, rc)});
    } else {
        LOG_DEBUG(kHistoryLog, "Scan summary remembered", {"source", request.source},
                  {"entries", static_cast<uint64_t>(summary.size())});
    }
    return earlier;
}

Result<void> check_comparable(const HistoryRequest& request) {
    if (!request.compare_with) return {};
    auto db = open_history();
    if (!db) return {};
    store::Statement read(
        db->handle(), "SELECT settings FROM scan_summaries WHERE source = ?1 AND target = ?2 AND time = ?3");
    if (!read.ok()) return {};
    read.bind(1, request.source);
    read.bind(2, request.target);
    read.bind(3, *request.compare_with);
    if (read.step() != SQLITE_ROW) return {};  // pruned or forgotten meanwhile: nothing to compare with
    const std::string theirs = read.text(0);
    if (theirs == request.settings) return {};
    return fail(
        fmt::format("The stored scan of {} made at {} used {}, this scan uses {}: only scans made with "
                    "the same settings can be compared",
                    request.target, local_time_text(*request.compare_with), settings_text(theirs),
                    settings_text(request.settings)));
}

Result<std::vector<StoredScan>> list_scan_history(std::string_view source, const std::string& target) {
    auto db = open_history();
    if (!db) return fail("Could not read the scan history: " + db.error());
    store::Statement list(
        db->handle(),
        "SELECT time, size, file_count, settings FROM scan_summaries WHERE source = ?1 AND target = ?2 "
        "ORDER BY time DESC");
    if (!list.ok()) return fail("Could not read the scan history: " + history_fault(*db, list.prepared()));
    list.bind(1, source);
    list.bind(2, target);
    std::vector<StoredScan> scans;
    int rc = SQLITE_ROW;
    while ((rc = list.step()) == SQLITE_ROW) scans.push_back(stored_scan_at(list));
    if (rc != SQLITE_DONE) return fail("Could not read the scan history: " + history_fault(*db, rc));
    return scans;
}

Result<uint64_t> clear_scan_history() {
    auto db = open_history();
    if (!db) return fail("Could not clear the scan history: " + db.error());
    const int rc = store::execute(db->handle(), "DELETE FROM scan_summaries");
    if (rc != SQLITE_OK) return fail("Could not clear the scan history: " + history_fault(*db, rc));
    const auto removed = static_cast<uint64_t>(sqlite3_changes64(db->handle()));
    // The freed pages go back to the file system, and the write-ahead log with
    // the old rows is emptied, so the paths are gone from the disk too.
    store::execute(db->handle(), "PRAGMA incremental_vacuum; PRAGMA wal_checkpoint(TRUNCATE)");
    LOG_INFO(kHistoryLog, "Scan history cleared", {"removed", removed});
    return removed;
}

void to_json(Json& j, const StoredScan& scan) {
    j = Json{{"time", scan.time},
             {"size", scan.size},
             {"size_formatted", overview::format_bytes(scan.size)},
             {"file_count", scan.file_count},
             {"settings", scan.settings ? Json(*scan.settings) : Json(nullptr)}};
}

Reply list_scan_history_command(std::string_view source, const std::string& target) {
    if (source != kExplorerSource && source != kUsageSource)
        return fail(fmt::format("Unknown scan kind: {} (expected \"explorer\" or \"usage\")", source));
    auto scans = list_scan_history(source, target);
    if (!scans) return fail(scans.error());
    return Json(*scans);
}

Reply clear_scan_history_command() {
    auto removed = clear_scan_history();
    if (!removed) return fail(removed.error());
    return Json(*removed);
}

}  // namespace pelmora::history
