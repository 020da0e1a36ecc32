#include "store/cache_database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "logging/log.hpp"
#include "platform/xdg_dirs.hpp"
#include "store/statement.hpp"

namespace pelmora::store {

namespace {

constexpr const char* kDatabaseLog = "pelmora_lib::store";

// The layout shared by every feature: the table of feature versions. A
// database whose layout is newer than this is left alone altogether.
constexpr int64_t kLayoutVersion = 1;

constexpr std::string_view kFeaturesTable =
    "CREATE TABLE IF NOT EXISTS cache_features(name TEXT PRIMARY KEY, version INTEGER NOT NULL) WITHOUT ROWID;";

using Error = std::unexpected<CacheOpenError>;

Error error(CacheOpenError::Kind kind, std::string message) {
    return Error(CacheOpenError{.kind = kind, .message = std::move(message)});
}

// Why an attempt failed: the database's own fault (set it aside and try
// again) or not.
struct Attempt {
    std::expected<CacheDatabase, CacheOpenError> opened;
    bool damaged = false;
};

Attempt damaged(std::string why) {
    return {error(CacheOpenError::Kind::Unavailable, std::move(why)), true};
}

std::string os_reason(const std::filesystem::path& path, const char* what) {
    return fmt::format("{} {}: {}", what, path.native(), std::strerror(errno));
}

// The folder, private to the user: made 0700, and narrowed to it when an
// earlier run or another program left it wider.
std::optional<std::string> ready_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return os_reason(folder, "Cannot make");
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0) return os_reason(folder, "Cannot read");
    if (!S_ISDIR(st.st_mode)) return fmt::format("Not a folder: {}", folder.native());
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid() && ::chmod(folder.c_str(), 0700) != 0)
        return os_reason(folder, "Cannot make private");
    return std::nullopt;
}

// The file itself, made 0600 before SQLite sees it (its journal files take
// the database's mode). Something other than a regular file we can open in
// its place counts as damage.
std::optional<Attempt> ready_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (errno == ENOSPC || errno == EROFS || errno == EDQUOT)
            return Attempt{error(CacheOpenError::Kind::Unavailable, os_reason(path, "Cannot make")), false};
        return damaged(os_reason(path, "Cannot open"));
    }
    struct stat st{};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    ::close(fd);
    if (!regular) return damaged(fmt::format("Not a regular file: {}", path.native()));
    return std::nullopt;
}

// A failed call's outcome for the opening: damage, a busy database or another fault.
Attempt failed(sqlite3* db, int rc, const std::filesystem::path& path) {
    std::string why = fmt::format("{}: {}", path.native(), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    if (is_damage(rc)) return damaged(std::move(why));
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return {error(CacheOpenError::Kind::Busy, std::move(why)), false};
    return {error(CacheOpenError::Kind::Unavailable, std::move(why)), false};
}

// The version the database records for `name`, 0 when none; negative on failure (the result code).
int64_t recorded_version(sqlite3* db, std::string_view name, int& rc) {
    Statement read(db, "SELECT version FROM cache_features WHERE name = ?1");
    if (!read.ok()) {
        rc = read.prepared();
        return -1;
    }
    read.bind(1, name);
    rc = read.step();
    if (rc == SQLITE_ROW) return read.integer(0);
    if (rc == SQLITE_DONE) return 0;
    return -1;
}

// Makes or replaces the feature's tables in one write transaction.
int write_schema(sqlite3* db, const FeatureSchema& feature) {
    int rc = execute(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    int version_rc = SQLITE_OK;
    // Read again under the write lock: another process may have done it meanwhile.
    const int64_t recorded = recorded_version(db, feature.name, version_rc);
    rc = version_rc == SQLITE_ROW || version_rc == SQLITE_DONE ? SQLITE_OK : version_rc;
    if (rc == SQLITE_OK && recorded > feature.version) rc = SQLITE_ABORT;  // a newer one won the race
    if (rc == SQLITE_OK && recorded != 0 && recorded < feature.version) {
        const bool upgradable = recorded == feature.version - 1 && !feature.upgrade.empty();
        rc = execute(db, upgradable ? feature.upgrade : feature.drop);
    }
    if (rc == SQLITE_OK && recorded != feature.version) {
        rc = execute(db, feature.create);
        if (rc == SQLITE_OK) {
            Statement record(db, "INSERT OR REPLACE INTO cache_features(name, version) VALUES (?1, ?2)");
            record.bind(1, feature.name);
            record.bind(2, feature.version);
            rc = record.step() == SQLITE_DONE ? SQLITE_OK : record.prepared() ? record.prepared() : SQLITE_ERROR;
        }
    }
    if (rc == SQLITE_OK) rc = execute(db, "COMMIT");
    if (rc != SQLITE_OK) execute(db, "ROLLBACK");
    return rc;
}

Attempt attempt(const std::filesystem::path& path, const FeatureSchema& feature, const CacheOptions& options) {
    if (auto why = ready_folder(path.parent_path()))
        return {error(CacheOpenError::Kind::Unavailable, std::move(*why)), false};
    if (auto fault = ready_file(path)) return std::move(*fault);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return failed(db, rc, path);
    sqlite3_busy_timeout(db, static_cast<int>(options.busy_wait.count()));
    // WAL: readers never wait for the writer, and a crash mid-write leaves the
    // last committed state. NORMAL syncing may lose the last rows on a power
    // cut, never the database: cheap for data that can be worked out again.
    rc = execute(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return failed(db, rc, path);

    Statement layout(db, "PRAGMA user_version");
    if (!layout.ok() || layout.step() != SQLITE_ROW) return failed(db, layout.ok() ? sqlite3_errcode(db) : layout.prepared(), path);
    const int64_t layout_version = layout.integer(0);
    layout.reset();
    if (layout_version > kLayoutVersion) {
        sqlite3_close_v2(db);
        return {error(CacheOpenError::Kind::Newer,
                      fmt::format("{} was written by a newer version of Pelmora", path.native())),
                false};
    }
    if (layout_version < kLayoutVersion) {
        // Incremental vacuum lets a feature hand pages it freed back to the
        // file system; it can only be chosen before the first table.
        rc = execute(db, fmt::format("PRAGMA auto_vacuum=INCREMENTAL; {} PRAGMA user_version = {};", kFeaturesTable,
                                     kLayoutVersion));
        if (rc != SQLITE_OK) return failed(db, rc, path);
    }

    // The usual case reads only, so it never waits for another process's writing.
    const int64_t recorded = recorded_version(db, feature.name, rc);
    if (recorded < 0) return failed(db, rc, path);
    if (recorded > feature.version) {
        sqlite3_close_v2(db);
        return {error(CacheOpenError::Kind::Newer,
                      fmt::format("The {} tables of {} were written by a newer version of Pelmora", feature.name,
                                  path.native())),
                false};
    }
    if (recorded != feature.version) {
        rc = write_schema(db, feature);
        if (rc == SQLITE_ABORT) {
            sqlite3_close_v2(db);
            return {error(CacheOpenError::Kind::Newer,
                          fmt::format("The {} tables of {} were written by a newer version of Pelmora",
                                      feature.name, path.native())),
                    false};
        }
        if (rc != SQLITE_OK) return failed(db, rc, path);
    }
    return {CacheDatabase(db, path), false};
}

}  // namespace

CacheDatabase::~CacheDatabase() { close(); }

CacheDatabase::CacheDatabase(CacheDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      path_(std::move(other.path_)),
      damaged_(std::exchange(other.damaged_, false)) {}

CacheDatabase& CacheDatabase::operator=(CacheDatabase&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        damaged_ = std::exchange(other.damaged_, false);
    }
    return *this;
}

bool CacheDatabase::report(int result_code) {
    if (is_damage(result_code)) damaged_ = true;
    return damaged_;
}

void CacheDatabase::close() {
    if (db_ == nullptr) return;
    sqlite3_close_v2(std::exchange(db_, nullptr));
    if (damaged_) set_aside(path_, "a damaged page was found while it was used");
    damaged_ = false;
}

bool is_damage(int result_code) {
    const int primary = result_code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::optional<std::filesystem::path> cache_database_path() {
    auto base = platform::xdg_base_dir(platform::XdgBase::Cache);
    if (!base) return std::nullopt;
    return *base / kCacheFolderName / kCacheFileName;
}

bool set_aside(const std::filesystem::path& path, std::string_view why) {
    std::filesystem::path aside = path;
    aside += kSetAsideSuffix;
    std::error_code ec;
    std::filesystem::remove(aside, ec);
    const bool moved = ::rename(path.c_str(), aside.c_str()) == 0;
    // The journal belongs to the old file: kept beside it, never applied to a new one.
    for (std::string_view journal : {"-wal", "-shm"}) {
        std::filesystem::path from = path, to = aside;
        from += journal;
        to += journal;
        std::filesystem::remove(to, ec);
        if (journal == "-wal") {
            ::rename(from.c_str(), to.c_str());
        } else {
            std::filesystem::remove(from, ec);
        }
    }
    if (moved) {
        LOG_WARN(kDatabaseLog, "Cache database set aside and made anew", {"path", path.native()}, {"moved_to", aside.native()},
                 {"reason", why});
    } else {
        LOG_WARN(kDatabaseLog, "Cache database damaged and could not be set aside", {"path", path.native()},
                 {"reason", why}, {"error", std::strerror(errno)});
    }
    return moved;
}

std::expected<CacheDatabase, CacheOpenError> open_cache_database(const std::filesystem::path& path,
                                                                 const FeatureSchema& feature,
                                                                 const CacheOptions& options) {
    Attempt first = attempt(path, feature, options);
    if (!first.damaged) return std::move(first.opened);
    if (!set_aside(path, first.opened.error().message)) return std::move(first.opened);
    return std::move(attempt(path, feature, options).opened);
}

}  // namespace pelmora::store
