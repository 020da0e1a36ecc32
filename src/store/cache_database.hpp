#pragma once
// The one embedded database of remembered, regenerable data
// ($XDG_CACHE_HOME/pelmora/fingerprints.sqlite): each feature keeps its own
// tables in it under a schema version of its own. Everything in it can be
// worked out again, so whatever goes wrong with it costs time, never a scan:
// a file that is not a database, or is corrupt or unreadable, is moved aside
// (a warning record says so) and made anew; a database that another process
// holds longer than a short, bounded wait is left alone for that call; a
// feature whose tables a newer version wrote is not touched.
//
// One connection per thread: a CacheDatabase is used by one thread at a time.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace pelmora::store {

inline constexpr std::string_view kCacheFolderName = "pelmora";
inline constexpr std::string_view kCacheFileName = "fingerprints.sqlite";
// What a damaged database is renamed to, beside it; one such file at most.
inline constexpr std::string_view kSetAsideSuffix = ".corrupt";

// A feature's tables. `create` makes them when missing (CREATE ... IF NOT
// EXISTS); `drop` removes them, so tables an older version wrote are dropped
// and made anew (the data can always be worked out again).
struct FeatureSchema {
    std::string_view name;  // "fingerprints"
    int64_t version = 1;    // raised with every change to the tables
    std::string_view create;
    std::string_view drop;
    // Brings the tables of the version before this one up to it, keeping
    // their rows; empty (or from any older version): dropped and made anew.
    std::string_view upgrade = {};
};

struct CacheOptions {
    // Longest wait for a lock another connection holds, per statement.
    std::chrono::milliseconds busy_wait{1000};
};

struct CacheOpenError {
    enum class Kind : uint8_t {
        Busy,         // another process held the database beyond the wait
        Newer,        // the feature's tables come from a newer version
        Unavailable,  // no cache folder, or the database cannot be made there
    };
    Kind kind = Kind::Unavailable;
    std::string message;
};

// One open connection, closed on destruction. A connection that met a
// corrupt page (report) moves the database aside when it closes, so the
// next opening starts afresh.
class CacheDatabase {
public:
    CacheDatabase() = default;
    CacheDatabase(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
    ~CacheDatabase();
    CacheDatabase(CacheDatabase&& other) noexcept;
    CacheDatabase& operator=(CacheDatabase&& other) noexcept;
    CacheDatabase(const CacheDatabase&) = delete;
    CacheDatabase& operator=(const CacheDatabase&) = delete;

    sqlite3* handle() const { return db_; }
    const std::filesystem::path& path() const { return path_; }
    // Takes note of a failed call's result code; true when it tells of a
    // damaged database (which is then set aside on closing).
    bool report(int result_code);
    bool damaged() const { return damaged_; }
    void close();

private:
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    bool damaged_ = false;
};

// $XDG_CACHE_HOME/pelmora/fingerprints.sqlite (~/.cache when the variable is
// unset or unusable); nullopt without a home folder.
std::optional<std::filesystem::path> cache_database_path();

// Opens the database at `path`, making it and its folder when missing (the
// folder private to the user, 0700; the files 0600), in WAL mode with a
// bounded busy wait, and readies `feature`'s tables.
std::expected<CacheDatabase, CacheOpenError> open_cache_database(const std::filesystem::path& path,
                                                                 const FeatureSchema& feature,
                                                                 const CacheOptions& options = {});

// Moves a damaged database (and its journal) aside to `path` + ".corrupt",
// replacing the one set aside before, with a warning record. False when it
// could not be moved.
bool set_aside(const std::filesystem::path& path, std::string_view why);

// True for the result codes of a file that is not a database or is damaged.
bool is_damage(int result_code);

}  // namespace pelmora::store
