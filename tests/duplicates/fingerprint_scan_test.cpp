// The duplicate scan with the fingerprint store: the same answer as without
// it, whatever happened to the files or to the store in between.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <random>

#include "duplicates/duplicate_scan.hpp"
#include "platform/dir_entries.hpp"
#include "store/statement.hpp"
#include "support/fixtures.hpp"
#include "support/scoped_mounts.hpp"

namespace pelmora::duplicates {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::random_bytes;
using test::TempDir;

// A tree to scan and a store beside it, remembering files at once (a test
// waits for the clock instead: settle_clock).
struct Bench {
    TempDir tmp;
    fs::path tree = tmp / "tree";
    fs::path store = tmp / "cache/pelmora/fingerprints.sqlite";
    std::vector<std::string> roots{tree.string()};
    std::function<std::string(uint64_t)> volume_of;
    store::CacheOptions wait{};

    DuplicateScanResult scan(bool with_store = true) {
        DuplicateQuery query{.min_bytes = 0, .roots = roots, .fingerprints = {}};
        query.fingerprints.enabled = with_store;
        query.fingerprints.path = store;
        query.fingerprints.settled = 0ns;
        query.fingerprints.volume_of = volume_of;
        query.fingerprints.wait = wait;
        auto result = scan_duplicate_files_sync(query);
        EXPECT_TRUE(result) << result.error();
        return result ? *result : DuplicateScanResult{};
    }
};

// The answer without the counts of how it was reached.
std::string answer_of(const DuplicateScanResult& result) {
    Json j = result;
    j.erase("files_read");
    j.erase("files_from_store");
    return j.dump();
}

void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    test::write_text(path, bytes);
}

// Returns once the file system's clock has moved past every status-change
// time in `dir`, so a change made now gives a file new times.
void settle_clock(const fs::path& dir) {
    int64_t newest = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (auto st = platform::stat_path(entry.path(), false)) newest = std::max(newest, st->ctime_ns);
    }
    const fs::path probe = dir.parent_path() / "clock-probe";
    for (;;) {
        test::write_text(probe, "tick");
        auto st = platform::stat_path(probe, false);
        if (!st || st->ctime_ns > newest) break;
        std::this_thread::yield();
    }
    fs::remove(probe);
}

// Sets a file's modification time back to what it was, as `touch -d` does.
void set_mtime(const fs::path& path, int64_t mtime_ns) {
    timespec times[2] = {{0, UTIME_OMIT}, {mtime_ns / 1'000'000'000, mtime_ns % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FingerprintScan, SecondScanReadsNothingAndAnswersTheSame) {
    Bench b;
    const std::string pair = random_bytes(20'000, 1), big = random_bytes(1'300'000, 2);
    put(b.tree / "a/pair1", pair);
    put(b.tree / "b/pair2", pair);
    put(b.tree / "big1", big);
    put(b.tree / "c/big2", big);
    put(b.tree / "c/big3", big);
    put(b.tree / "other", random_bytes(20'000, 3));  // the pair's size, other content
    put(b.tree / "lonely", random_bytes(777, 4));    // a size of its own: never read
    const DuplicateScanResult without = b.scan(false);
    ASSERT_EQ(without.total_groups, 2u);
    EXPECT_EQ(without.files_read, 6u);

    const DuplicateScanResult first = b.scan();
    EXPECT_EQ(first.files_read, 6u);
    EXPECT_EQ(first.files_from_store, 0u);
    EXPECT_EQ(answer_of(first), answer_of(without));
    EXPECT_EQ(fs::status(b.store).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const DuplicateScanResult second = b.scan();
    EXPECT_EQ(second.files_read, 0u);
    EXPECT_EQ(second.files_from_store, 6u);
    EXPECT_EQ(answer_of(second), answer_of(without));
}

// Each change leaves the pair's second file with new times: its row must
// be ignored and the file read again (with one file of its old group to
// compare it with).
struct Change {
    const char* what;
    void (*apply)(Bench& b);
};

const Change kChanges[] = {
    {"content rewritten, same size, modification time set back",
     [](Bench& b) {
         const fs::path file = b.tree / "b/pair2";
         const int64_t mtime = platform::stat_path(file, false)->mtime_ns;
         std::string bytes = test::read_text(file);
         bytes[bytes.size() / 2] ^= 0x5a;  // the middle: first and last blocks stay the same
         std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
         out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
         out.close();
         set_mtime(file, mtime);
     }},
    {"replaced by a rename",
     [](Bench& b) {
         std::string bytes = test::read_text(b.tree / "b/pair2");
         bytes[bytes.size() / 2] ^= 0x5a;
         put(b.tmp / "new", bytes);
         fs::rename(b.tmp / "new", b.tree / "b/pair2");
     }},
    {"a hard link added", [](Bench& b) { fs::create_hard_link(b.tree / "b/pair2", b.tmp / "link"); }},
};

TEST(FingerprintScan, ARowIsIgnoredAfterEachKindOfChange) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        Bench b;
        const std::string pair = random_bytes(20'000, 1);
        put(b.tree / "a/pair1", pair);
        put(b.tree / "b/pair2", pair);
        put(b.tree / "x1", random_bytes(9'000, 2));
        put(b.tree / "x2", random_bytes(9'000, 3));
        b.scan();
        settle_clock(b.tree);
        change.apply(b);
        const DuplicateScanResult after = b.scan();
        EXPECT_EQ(after.files_read, 2u);        // pair2, and pair1 to compare it with
        EXPECT_EQ(after.files_from_store, 2u);  // x1, x2
        EXPECT_EQ(answer_of(after), answer_of(b.scan(false)));
    }
}

TEST(FingerprintScan, RowsOfAnotherFileSystemAreNotUsed) {
    Bench b;
    const std::string pair = random_bytes(20'000, 1);
    put(b.tree / "pair1", pair);
    put(b.tree / "pair2", pair);
    b.volume_of = [](uint64_t) { return std::string("uuid:first"); };
    b.scan();
    // Same inode numbers, another file system: nothing of the first may answer.
    b.volume_of = [](uint64_t) { return std::string("uuid:second"); };
    const DuplicateScanResult other = b.scan();
    EXPECT_EQ(other.files_from_store, 0u);
    EXPECT_EQ(other.files_read, 2u);
    // The first one mounted again (whatever its device number): known.
    b.volume_of = [](uint64_t) { return std::string("uuid:first"); };
    EXPECT_EQ(b.scan().files_from_store, 2u);

    // A file really moved to another file system is a new file there.
    test::ScopedMounts mounts;
    const fs::path elsewhere = b.tmp / "elsewhere";
    if (!mounts.mount(elsewhere, "tmpfs")) GTEST_SKIP() << mounts.error();
    b.volume_of = nullptr;
    b.roots.push_back(elsewhere.string());
    b.scan();
    settle_clock(b.tree);
    fs::copy_file(b.tree / "pair2", elsewhere / "pair2");
    fs::remove(b.tree / "pair2");
    const DuplicateScanResult moved = b.scan();
    EXPECT_EQ(moved.total_groups, 1u);
    EXPECT_EQ(moved.files_read, 2u);
    EXPECT_EQ(answer_of(moved), answer_of(b.scan(false)));
}

// A random tree: duplicate sets, sizes shared by other content, files equal
// but for their middle, hard links, empty files, files past the sizes read
// whole or digested while compared.
void grow_tree(const fs::path& tree, std::mt19937& rng, int files) {
    std::vector<std::string> contents;
    std::vector<fs::path> made;
    auto pick_size = [&] {
        const int roll = static_cast<int>(rng() % 100);
        if (roll < 5) return size_t{0};
        if (roll < 70) return size_t{1 + rng() % 20'000};
        if (roll < 95) return size_t{4096 * (1 + rng() % 4)};
        return size_t{(1 << 20) + rng() % 200'000};
    };
    for (int i = 0; i < files; ++i) {
        const fs::path path = tree / ("d" + std::to_string(rng() % 4)) / ("f" + std::to_string(i));
        const int kind = static_cast<int>(rng() % 10);
        std::string bytes;
        if (kind < 3 && !contents.empty()) {
            bytes = contents[rng() % contents.size()];  // a copy
        } else if (kind < 5 && !contents.empty()) {
            bytes = contents[rng() % contents.size()];  // same size, a byte changed somewhere
            if (!bytes.empty()) bytes[rng() % bytes.size()] ^= 0x01;
        } else if (kind < 6 && !made.empty()) {
            fs::create_directories(path.parent_path());
            fs::create_hard_link(made[rng() % made.size()], path);
            continue;
        } else {
            bytes = random_bytes(pick_size(), static_cast<unsigned>(rng()));
        }
        put(path, bytes);
        contents.push_back(bytes);
        made.push_back(path);
    }
}

// Rewrites, removes, copies and touches some files.
void stir_tree(const fs::path& tree, std::mt19937& rng) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::ranges::sort(files);
    for (const fs::path& file : files) {
        const int roll = static_cast<int>(rng() % 12);
        if (roll == 0) {
            fs::remove(file);
        } else if (roll == 1) {
            std::string bytes = test::read_text(file);
            if (!bytes.empty()) bytes[rng() % bytes.size()] ^= 0x20;
            const int64_t mtime = platform::stat_path(file, false)->mtime_ns;
            put(file, bytes);
            set_mtime(file, mtime);
        } else if (roll == 2) {
            fs::copy_file(file, file.parent_path() / (file.filename().string() + "-copy"));
        } else if (roll == 3) {
            set_mtime(file, 1'000'000'000);
        }
    }
}

TEST(FingerprintScan, SameAnswerWithAndWithoutTheStoreOnRandomTrees) {
    const unsigned kSeeds[] = {1, 2, 3, 5, 8, 13, 21, 34};
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Bench b;
        std::mt19937 rng(seed);
        grow_tree(b.tree, rng, 60);
        const DuplicateScanResult cold = b.scan();
        EXPECT_EQ(answer_of(cold), answer_of(b.scan(false)));
        const DuplicateScanResult warm = b.scan();
        EXPECT_EQ(answer_of(warm), answer_of(cold));
        // Nothing changed: nothing is read, not even files that differ only in their middle.
        EXPECT_EQ(warm.files_read, 0u);
        EXPECT_EQ(warm.files_from_store, cold.files_read);
        settle_clock(b.tree);
        stir_tree(b.tree, rng);
        const DuplicateScanResult mixed = b.scan();
        EXPECT_EQ(answer_of(mixed), answer_of(b.scan(false)));
        EXPECT_EQ(answer_of(b.scan()), answer_of(mixed));
    }
}

TEST(FingerprintScan, ABusyStoreIsSkippedForThatScan) {
    Bench b;
    const std::string pair = random_bytes(20'000, 1);
    put(b.tree / "pair1", pair);
    put(b.tree / "pair2", pair);
    b.scan();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(b.store.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(store::execute(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM fingerprint_facts"),
              SQLITE_OK);
    b.wait.busy_wait = 20ms;
    const DuplicateScanResult busy = b.scan();
    EXPECT_EQ(busy.files_from_store, 0u);
    EXPECT_EQ(busy.total_groups, 1u);
    store::execute(holder, "ROLLBACK");
    sqlite3_close(holder);
    EXPECT_EQ(b.scan().files_from_store, 2u);  // nothing was lost meanwhile
}

TEST(FingerprintScan, DamagedOrNewerStoresNeverFailAScan) {
    Bench b;
    const std::string pair = random_bytes(20'000, 1);
    put(b.tree / "pair1", pair);
    put(b.tree / "pair2", pair);
    put(b.store, "garbage, not a database");
    const DuplicateScanResult first = b.scan();
    EXPECT_EQ(first.total_groups, 1u);
    fs::path aside = b.store;
    aside += ".corrupt";
    EXPECT_TRUE(fs::exists(aside));
    EXPECT_EQ(b.scan().files_from_store, 2u);  // made anew and used

    // A newer version's store: not used, not touched.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(b.store.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(store::execute(db, "UPDATE cache_features SET version = 99 WHERE name = 'fingerprints'"), SQLITE_OK);
    sqlite3_close(db);
    fs::remove(aside);
    const DuplicateScanResult newer = b.scan();
    EXPECT_EQ(newer.files_from_store, 0u);
    EXPECT_EQ(newer.total_groups, 1u);
    EXPECT_FALSE(fs::exists(aside));
}

TEST(FingerprintScan, AFullDiskLosesOnlyTheNewRows) {
    Bench b;
    test::ScopedMounts mounts;
    const fs::path cache = b.tmp / "small";
    fs::create_directories(cache);
    if (!mounts.mount(cache, "tmpfs", "size=256k")) GTEST_SKIP() << mounts.error();
    b.store = cache / "pelmora/fingerprints.sqlite";
    const std::string pair = random_bytes(20'000, 1);
    put(b.tree / "pair1", pair);
    put(b.tree / "pair2", pair);
    ASSERT_EQ(b.scan().files_read, 2u);
    // Thousands of new files, and no room left for their rows.
    for (int i = 0; i < 3000; ++i) put(b.tmp / "more" / std::to_string(i), random_bytes(100, 7) + std::to_string(i % 1500));
    {
        std::ofstream filler(cache / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) {
        }
    }
    b.roots.push_back((b.tmp / "more").string());
    const DuplicateScanResult full = b.scan();
    EXPECT_EQ(full.total_groups, 1501u);
    fs::remove(cache / "filler");
    // The rows stored before are all there; none of the new ones is.
    EXPECT_EQ(b.scan().files_from_store, 2u);
}

TEST(FingerprintScan, TwoProcessesScanningAtOnceBothAnswer) {
    TempDir home;
    const std::string pair = random_bytes(20'000, 1);
    for (int i = 0; i < 40; ++i) put(home / "Documents" / ("f" + std::to_string(i)), random_bytes(5'000, 9) + std::to_string(i % 20));
    put(home / "Documents/pair1", pair);
    put(home / "Downloads/pair2", pair);
    const std::vector<std::string> env = {"HOME=" + home.path().string(),
                                          "XDG_CACHE_HOME=" + (home / "cache").string(), "PATH=/usr/bin:/bin"};
    const std::vector<std::string> args = {"call", "scan_duplicate_files", R"({"minSizeKb": 0})"};
    std::vector<std::string> answers;
    for (int round = 0; round < 2; ++round) {
        pid_t pids[2];
        for (int p = 0; p < 2; ++p)
            pids[p] = test::spawn_pelmora(args, env, home / ("out" + std::to_string(p)), home / ("err" + std::to_string(p)));
        for (int p = 0; p < 2; ++p) {
            ASSERT_GT(pids[p], 0);
            int status = 0;
            ::waitpid(pids[p], &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::read_text(home / ("err" + std::to_string(p)));
            Json answer = Json::parse(test::read_text(home / ("out" + std::to_string(p))));
            EXPECT_EQ(answer["total_groups"], 21);
            answer.erase("files_read");
            answer.erase("files_from_store");
            answers.push_back(answer.dump());
        }
    }
    for (const std::string& answer : answers) EXPECT_EQ(answer, answers.front());
}

}  // namespace
}  // namespace pelmora::duplicates
