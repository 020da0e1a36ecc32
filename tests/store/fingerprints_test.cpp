#include "store/fingerprints.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <map>

#include "platform/volume_identity.hpp"
#include "support/fixtures.hpp"

namespace pelmora::store {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

FingerprintKey key(std::string volume, uint64_t inode) {
    return {.volume = std::move(volume), .inode = inode, .size = 4096 + inode, .mtime_ns = 11, .ctime_ns = 22};
}

Fingerprint print(uint8_t fill, bool with_digest) {
    Fingerprint p;
    p.ends.fill(fill);
    if (with_digest) p.sha256.emplace().fill(static_cast<uint8_t>(fill + 1));
    return p;
}

TEST(FingerprintStore, ARowAnswersOnlyWhenEveryKeyMatches) {
    TempDir tmp;
    auto store = FingerprintStore::open(tmp / "fp.sqlite");
    ASSERT_TRUE(store) << store.error().message;
    const std::pair<FingerprintKey, Fingerprint> rows[] = {{key("uuid:A", 7), print(1, true)},
                                                           {key("uuid:A", 8), print(2, false)}};
    ASSERT_TRUE(store->remember(rows, 100));

    auto hit = store->find(key("uuid:A", 7));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->ends, print(1, true).ends);
    EXPECT_EQ(hit->sha256, print(1, true).sha256);
    auto without_digest = store->find(key("uuid:A", 8));
    ASSERT_TRUE(without_digest);
    EXPECT_FALSE(without_digest->sha256);

    struct Change {
        const char* what;
        void (*apply)(FingerprintKey&);
    };
    const Change changes[] = {
        {"another file system", [](FingerprintKey& k) { k.volume = "uuid:B"; }},
        {"another inode", [](FingerprintKey& k) { k.inode = 9; }},
        {"another size", [](FingerprintKey& k) { k.size += 1; }},
        {"modified a nanosecond later", [](FingerprintKey& k) { k.mtime_ns += 1; }},
        {"status changed (rewritten with its time set back, linked, renamed over)",
         [](FingerprintKey& k) { k.ctime_ns += 1; }},
    };
    for (const Change& change : changes) {
        FingerprintKey changed = key("uuid:A", 7);
        change.apply(changed);
        EXPECT_FALSE(store->find(changed)) << change.what;
    }
}

TEST(FingerprintStore, ManyFilesAskedAtOnceAnswerUnderTheirOwnPlaces) {
    TempDir tmp;
    auto store = FingerprintStore::open(tmp / "fp.sqlite");
    ASSERT_TRUE(store);
    const std::pair<FingerprintKey, Fingerprint> rows[] = {
        {key("uuid:A", 30), print(3, true)}, {key("uuid:A", 10), print(1, false)}, {key("uuid:A", 20), print(2, true)}};
    ASSERT_TRUE(store->remember(rows, 100));
    auto state = [](uint64_t inode) {
        const FingerprintKey k = key("uuid:A", inode);
        return FileState{.inode = k.inode, .size = k.size, .mtime_ns = k.mtime_ns, .ctime_ns = k.ctime_ns};
    };
    // Asked out of inode order, with a file never stored and one changed since.
    FileState changed = state(10);
    changed.ctime_ns += 1;
    const FileState asked[] = {state(30), state(99), changed, state(20)};
    std::map<size_t, uint8_t> answered;
    store->find_all("uuid:A", asked, [&](size_t i, const Fingerprint& found) { answered[i] = found.ends[0]; });
    EXPECT_EQ(answered, (std::map<size_t, uint8_t>{{0, 3}, {3, 2}}));
    // Another volume's name finds none of them.
    store->find_all("uuid:B", asked, [&](size_t i, const Fingerprint&) { ADD_FAILURE() << i; });
}

TEST(FingerprintStore, AFileSystemRemountedUnderAnotherNumberIsKnownByItsUuid) {
    const uint64_t before = makedev(8, 17), after = makedev(8, 33);
    TempDir tmp;
    auto store = FingerprintStore::open(tmp / "fp.sqlite");
    ASSERT_TRUE(store);
    const auto mounted = platform::volume_identity(before, {{before, "5f1c-a2"}});
    const std::pair<FingerprintKey, Fingerprint> rows[] = {{key(mounted, 7), print(3, true)}};
    ASSERT_TRUE(store->remember(rows, 100));
    // The same disk plugged in again, numbered anew.
    EXPECT_TRUE(store->find(key(platform::volume_identity(after, {{after, "5f1c-a2"}}), 7)));
    // Without a UUID only the number tells the file system: a new number is another one.
    const std::pair<FingerprintKey, Fingerprint> numbered[] = {{key(platform::volume_identity(before, {}), 8), print(4, false)}};
    ASSERT_TRUE(store->remember(numbered, 100));
    EXPECT_FALSE(store->find(key(platform::volume_identity(after, {}), 8)));
}

TEST(FingerprintStore, PrunesRowsUnseenForNinetyDaysThenTheOldestBeyondTheSize) {
    TempDir tmp;
    auto store = FingerprintStore::open(tmp / "fp.sqlite");
    ASSERT_TRUE(store);
    const std::pair<FingerprintKey, Fingerprint> rows[] = {{key("uuid:A", 1), print(1, true)},
                                                           {key("uuid:A", 2), print(2, true)}};
    ASSERT_TRUE(store->remember(rows, 100));
    // Row 1 is seen again on day 150.
    ASSERT_TRUE(store->find(key("uuid:A", 1)));
    ASSERT_TRUE(store->remember({}, 150));

    auto kept = store->prune(189, {});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->unseen, 0u);  // row 2: 89 days unseen
    EXPECT_TRUE(store->find(key("uuid:A", 2)));
    ASSERT_TRUE(store->remember({}, 189));

    // Row 1 was last seen on day 150, row 2 on day 189: ninety days after the later one.
    auto pruned = store->prune(279, {});
    ASSERT_TRUE(pruned);
    EXPECT_EQ(pruned->unseen, 2u);
    EXPECT_FALSE(store->find(key("uuid:A", 1)));

    // Size: many rows, a limit far below them; the longest unseen go first.
    std::vector<std::pair<FingerprintKey, Fingerprint>> many;
    for (uint64_t i = 0; i < 4000; ++i) many.push_back({key("uuid:A", 100 + i), print(static_cast<uint8_t>(i), true)});
    ASSERT_TRUE(store->remember(std::span(many).first(2000), 300));
    ASSERT_TRUE(store->remember(std::span(many).subspan(2000), 301));
    const uint64_t limit = store->bytes_used() / 2;
    auto trimmed = store->prune(301, {.max_bytes = limit, .unseen_days = 90});
    ASSERT_TRUE(trimmed);
    EXPECT_GT(trimmed->over_size, 0u);
    EXPECT_LE(store->bytes_used(), limit);
    EXPECT_FALSE(store->find(key("uuid:A", 100)));         // seen day 300: gone first
    EXPECT_TRUE(store->find(key("uuid:A", 100 + 3999)));  // seen day 301: kept
    // The file shrinks with it.
    EXPECT_LE(fs::file_size(tmp / "fp.sqlite"), limit * 2);
}

TEST(FingerprintStore, AnotherProcessWritingNeverHoldsUpLookupsAndCostsOnlyTheNewRows) {
    TempDir tmp;
    const fs::path path = tmp / "fp.sqlite";
    auto store = FingerprintStore::open(path, {.busy_wait = std::chrono::milliseconds(20)});
    ASSERT_TRUE(store);
    const std::pair<FingerprintKey, Fingerprint> rows[] = {{key("uuid:A", 1), print(1, true)}};
    ASSERT_TRUE(store->remember(rows, 100));

    // Another scan is in the middle of writing its rows.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(execute(writer, "BEGIN IMMEDIATE; DELETE FROM fingerprint_facts"), SQLITE_OK);
    EXPECT_TRUE(store->find(key("uuid:A", 1)));
    EXPECT_FALSE(store->busy());
    const std::pair<FingerprintKey, Fingerprint> more[] = {{key("uuid:A", 2), print(2, true)}};
    EXPECT_FALSE(store->remember(more, 100));  // after the bounded wait, not stored
    execute(writer, "COMMIT");
    sqlite3_close(writer);
    EXPECT_TRUE(store->find(key("uuid:A", 1)));
    EXPECT_FALSE(store->find(key("uuid:A", 2)));
}

TEST(FingerprintStore, ClearForgetsEveryRow) {
    TempDir tmp;
    const fs::path path = tmp / "fp.sqlite";
    EXPECT_EQ(clear_fingerprints(path), std::nullopt);  // nothing there: nothing to do
    EXPECT_FALSE(fs::exists(path));
    {
        auto store = FingerprintStore::open(path);
        ASSERT_TRUE(store);
        const std::pair<FingerprintKey, Fingerprint> rows[] = {{key("uuid:A", 1), print(1, true)}};
        ASSERT_TRUE(store->remember(rows, 100));
    }
    EXPECT_EQ(clear_fingerprints(path), std::nullopt);
    auto store = FingerprintStore::open(path);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->find(key("uuid:A", 1)));
}

TEST(VolumeIdentity, UuidOfTheBlockDeviceWithTheFilesDeviceNumber) {
    TempDir tmp;
    const fs::path by_uuid = tmp / "by-uuid";
    fs::create_directories(by_uuid);
    const dev_t disk = makedev(7, 200);
    if (::mknod((by_uuid / "0a1b-2c3d").c_str(), S_IFBLK | 0600, disk) != 0)
        GTEST_SKIP() << "cannot make a block device node here";
    // The usual form: a link to the node.
    ::mknod((tmp / "loop9").c_str(), S_IFBLK | 0600, makedev(7, 201));
    fs::create_symlink(tmp / "loop9", by_uuid / "4e5f-6a7b");
    test::write_text(by_uuid / "not-a-device", "");
    auto uuids = platform::uuids_by_device(by_uuid);
    EXPECT_EQ(platform::volume_identity(disk, uuids), "uuid:0a1b-2c3d");
    EXPECT_EQ(platform::volume_identity(makedev(7, 201), uuids), "uuid:4e5f-6a7b");
    EXPECT_EQ(platform::volume_identity(makedev(0, 45), uuids), "dev:0:45");
}

}  // namespace
}  // namespace pelmora::store
