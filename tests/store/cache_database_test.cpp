#include "store/cache_database.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "cleanup/log_capture.hpp"
#include "store/statement.hpp"
#include "support/fixtures.hpp"
#include "support/run_as_user.hpp"

namespace pelmora::store {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using namespace std::chrono_literals;

constexpr FeatureSchema kNotes{.name = "notes",
                               .version = 2,
                               .create = "CREATE TABLE IF NOT EXISTS notes(id INTEGER PRIMARY KEY, text TEXT);",
                               .drop = "DROP TABLE IF EXISTS notes;"};
constexpr FeatureSchema kOther{.name = "other",
                               .version = 1,
                               .create = "CREATE TABLE IF NOT EXISTS other(id INTEGER PRIMARY KEY);",
                               .drop = "DROP TABLE IF EXISTS other;"};

unsigned mode_of(const fs::path& p) {
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0) return 0xffff;
    return st.st_mode & 07777;
}

int64_t count_rows(CacheDatabase& db, std::string_view table) {
    Statement count(db.handle(), std::string("SELECT count(*) FROM ") + std::string(table));
    if (!count.ok() || count.step() != SQLITE_ROW) return -1;
    return count.integer(0);
}

bool add_note(CacheDatabase& db, std::string_view text) {
    Statement add(db.handle(), "INSERT INTO notes(text) VALUES (?1)");
    add.bind(1, text);
    return add.step() == SQLITE_DONE;
}

std::string journal_mode(CacheDatabase& db) {
    Statement mode(db.handle(), "PRAGMA journal_mode");
    if (mode.step() != SQLITE_ROW) return {};
    auto bytes = mode.blob(0);
    return {bytes.begin(), bytes.end()};
}

TEST(CacheDatabase, MadePrivateInWalModeWithTheFeatureTables) {
    TempDir tmp;
    const fs::path path = tmp / "cache/pelmora/fingerprints.sqlite";
    // An earlier run (or another program) left the folder readable by all.
    fs::create_directories(path.parent_path());
    ::chmod(path.parent_path().c_str(), 0755);
    auto db = open_cache_database(path, kNotes);
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_EQ(journal_mode(*db), "wal");
    ASSERT_TRUE(add_note(*db, "kept"));
    EXPECT_EQ(mode_of(path.parent_path()), 0700u);
    EXPECT_EQ(mode_of(path), 0600u);
    // The journal files take the database's mode.
    for (const char* journal : {"-wal", "-shm"}) {
        fs::path file = path;
        file += journal;
        if (fs::exists(file)) {
            EXPECT_EQ(mode_of(file), 0600u) << file;
        }
    }
    db->close();

    // Opened again: the rows stay; a second feature adds its tables beside them.
    auto again = open_cache_database(path, kOther);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(count_rows(*again, "other"), 0);
    EXPECT_EQ(count_rows(*again, "notes"), 1);
}

// What can stand where the database should be, and must cost nothing but the old contents.
struct Damage {
    const char* name;
    void (*make)(const fs::path& path);
};

void overwrite_middle(const fs::path& path) {
    {
        auto db = open_cache_database(path, kNotes);
        ASSERT_TRUE(db);
        for (int i = 0; i < 200; ++i) add_note(*db, std::string(200, static_cast<char>('a' + i % 26)));
        execute(db->handle(), "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    // The header survives; the schema and table pages do not.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(100);
    const std::string junk(8000, '\x5a');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

const Damage kDamages[] = {
    {"text instead of a database",
     [](const fs::path& p) { test::write_text(p, "these are not the pages you are looking for\n"); }},
    {"pages overwritten", overwrite_middle},
    {"a folder in its place", [](const fs::path& p) { fs::create_directories(p); }},
    {"a named pipe in its place", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }},
    {"a dangling link in its place", [](const fs::path& p) { fs::create_symlink("nowhere", p); }},
};

TEST(CacheDatabase, DamagedDatabaseIsSetAsideWithAWarningAndMadeAnew) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        TempDir tmp;
        const fs::path path = tmp / "pelmora/fingerprints.sqlite";
        fs::create_directories(path.parent_path());
        damage.make(path);
        test::LogCapture log;
        auto db = open_cache_database(path, kNotes);
        ASSERT_TRUE(db) << db.error().message;
        EXPECT_EQ(count_rows(*db, "notes"), 0);
        EXPECT_TRUE(add_note(*db, "fresh"));
        fs::path aside = path;
        aside += kSetAsideSuffix;
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        bool warned = false;
        for (const std::string& line : log.lines())
            warned |= line.find("WARN") != std::string::npos && line.find("set aside") != std::string::npos;
        EXPECT_TRUE(warned);
    }
}

TEST(CacheDatabase, DamageFoundWhileInUseSetsItAsideOnClosing) {
    TempDir tmp;
    const fs::path path = tmp / "pelmora/fingerprints.sqlite";
    auto db = open_cache_database(path, kNotes);
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->report(SQLITE_BUSY));
    EXPECT_TRUE(db->report(SQLITE_CORRUPT));
    db->close();
    fs::path aside = path;
    aside += kSetAsideSuffix;
    EXPECT_TRUE(fs::exists(aside));
    EXPECT_FALSE(fs::exists(path));
}

TEST(CacheDatabase, UnreadableDatabaseIsSetAsideForAnOrdinaryAccount) {
    if (!test::running_as_root()) GTEST_SKIP() << "needs root to hand the folder to another account";
    TempDir tmp;
    const fs::path folder = tmp / "pelmora";
    fs::create_directories(folder);
    ASSERT_EQ(::chown(tmp.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    const fs::path path = folder / "fingerprints.sqlite";
    test::write_text(path, "");
    ::chmod(path.c_str(), 0);  // root's, and closed to the account
    auto out = test::run_body_as_nobody([&]() -> std::string {
        auto db = open_cache_database(path, kNotes);
        if (!db) return "failed: " + db.error().message;
        return add_note(*db, "fresh") ? "ok" : "not writable";
    });
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "ok");
}

TEST(CacheDatabase, TablesOfANewerVersionAreLeftAloneAndOlderOnesMadeAnew) {
    TempDir tmp;
    const fs::path path = tmp / "pelmora/fingerprints.sqlite";
    {
        auto db = open_cache_database(path, kNotes);
        ASSERT_TRUE(db);
        add_note(*db, "from version 2");
    }
    FeatureSchema newer = kNotes;
    newer.version = 3;
    {
        auto db = open_cache_database(path, newer);
        ASSERT_TRUE(db);
        EXPECT_EQ(count_rows(*db, "notes"), 0);  // version 2's rows went with its tables
        add_note(*db, "from version 3");
    }
    // Version 2 again: it must neither use nor touch what version 3 wrote.
    auto older = open_cache_database(path, kNotes);
    ASSERT_FALSE(older);
    EXPECT_EQ(older.error().kind, CacheOpenError::Kind::Newer);
    // Another feature of the same database still works.
    auto other = open_cache_database(path, kOther);
    ASSERT_TRUE(other) << other.error().message;
    EXPECT_EQ(count_rows(*other, "notes"), 1);

    // A layout from a newer version: nothing is used, nothing is set aside.
    execute(other->handle(), "PRAGMA user_version = 99");
    other->close();
    auto none = open_cache_database(path, kOther);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().kind, CacheOpenError::Kind::Newer);
    fs::path aside = path;
    aside += kSetAsideSuffix;
    EXPECT_FALSE(fs::exists(aside));
}

TEST(CacheDatabase, ADatabaseHeldByAnotherWriterIsBusyAfterABoundedWait) {
    TempDir tmp;
    const fs::path path = tmp / "pelmora/fingerprints.sqlite";
    ASSERT_TRUE(open_cache_database(path, kNotes));
    // Another connection takes the database for itself and keeps it.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(execute(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO notes(text) VALUES ('x')"),
              SQLITE_OK);
    auto db = open_cache_database(path, kOther, {.busy_wait = 50ms});
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().kind, CacheOpenError::Kind::Busy);
    // Busy is not damage: the other connection's database stays where it is.
    fs::path aside = path;
    aside += kSetAsideSuffix;
    EXPECT_FALSE(fs::exists(aside));
    execute(holder, "COMMIT");
    sqlite3_close(holder);
    EXPECT_TRUE(open_cache_database(path, kOther));
}

TEST(CacheDatabase, PathFollowsTheCacheBase) {
    TempDir tmp;
    test::ScopedEnv home("HOME", tmp.path().string());
    test::ScopedEnv cache("XDG_CACHE_HOME", (tmp / "elsewhere").string());
    auto path = cache_database_path();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, tmp / "elsewhere/pelmora/fingerprints.sqlite");
}

}  // namespace
}  // namespace pelmora::store
