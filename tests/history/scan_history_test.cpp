// The scan history end to end: an explorer scan and a `disk_usage` scan of a
// fixture tree, the tree changed, scanned again, each entry compared; the
// stored summaries pruned, listed and forgotten; a damaged or locked
// database costs the comparison, never the scan.
#include "history/scan_history.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <future>
#include <map>

#include "app/registry.hpp"
#include "history/scan_summary.hpp"
#include "store/cache_database.hpp"
#include "store/statement.hpp"
#include "support/fixtures.hpp"

namespace pelmora::history {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

Reply call_history_command(const std::string& name, const Json& args) {
    std::promise<Reply> answered;
    auto answer = answered.get_future();
    const bool handled = handle_command(
        name, args, CallContext{[](const std::string&, const Json&) {}},
        [&](Reply r) { answered.set_value(std::move(r)); }, [](std::function<void()> job) { job(); });
    EXPECT_TRUE(handled) << name;
    return answer.get();
}

uint64_t allocated_bytes(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return static_cast<uint64_t>(st.st_blocks) * 512;
}

// Every node of an explorer or usage answer by path.
void nodes_by_path(const Json& node, std::map<std::string, Json>& out) {
    out[node["path"].get<std::string>()] = node;
    if (node.contains("children") && node["children"].is_array())
        for (const Json& child : node["children"]) nodes_by_path(child, out);
}

struct HistoryHome {
    TempDir tmp;
    fs::path tree = tmp / "tree";
    test::ScopedEnv home{"HOME", (tmp / "home").string()};
    test::ScopedEnv cache{"XDG_CACHE_HOME", (tmp / "cache").string()};
    fs::path database = tmp / "cache/pelmora/fingerprints.sqlite";

    HistoryHome() {
        fs::create_directories(tmp / "home");
        write_file(tree / "grows/a.bin", 2'000'000);
        write_file(tree / "goes/b.bin", 1'500'000);
        write_file(tree / "stays/c.bin", 1'200'000);
    }
    // Grows a folder, removes one, adds one.
    void change() {
        write_file(tree / "grows/more.bin", 3'000'000);
        fs::remove_all(tree / "goes");
        write_file(tree / "arrives/d.bin", 1'100'000);
    }
    Json explore(Json extra = Json::object()) {
        Json args{{"targetPath", tree.string()}, {"minSizeMb", 1.0}};
        args.update(extra);
        Reply r = call_history_command("scan_disk_for_explorer", args);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
        return r ? *r : Json();
    }
    Json usage(bool remember = true) {
        Reply r = call_history_command(
            "disk_usage", Json{{"path", tree.string()}, {"depth", 2}, {"rememberScan", remember}});
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
        return r ? *r : Json();
    }
    Json scans(const std::string& kind = "explorer") {
        Reply r =
            call_history_command("list_scan_history", Json{{"targetPath", tree.string()}, {"kind", kind}});
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
        return r ? *r : Json();
    }
};

TEST(ScanHistory, ExplorerNodesCarryTheirSizeInThePreviousScan) {
    HistoryHome h;
    Json first = h.explore();
    EXPECT_TRUE(first["root"]["previous_scan_time"].is_null());
    std::map<std::string, Json> before;
    nodes_by_path(first["root"], before);
    for (const auto& [path, node] : before) EXPECT_TRUE(node["previous_size"].is_null()) << path;

    h.change();
    Json second = h.explore();
    ASSERT_EQ(h.scans().size(), 2u);
    EXPECT_EQ(second["root"]["previous_scan_time"], h.scans()[1]["time"]);
    std::map<std::string, Json> after;
    nodes_by_path(second["root"], after);
    ASSERT_GT(after.size(), 4u);
    // Every node: the size it had in the first scan, or null for one that was not there.
    for (const auto& [path, node] : after) {
        auto then = before.find(path);
        if (then == before.end())
            EXPECT_TRUE(node["previous_size"].is_null()) << path;
        else
            EXPECT_EQ(node["previous_size"], then->second["size"]) << path;
    }
    const std::string root = h.tree.string();
    EXPECT_EQ(after[root + "/grows"]["previous_size"], allocated_bytes(h.tree / "grows/a.bin"));
    EXPECT_GT(after[root + "/grows"]["size"].get<uint64_t>(),
              after[root + "/grows"]["previous_size"].get<uint64_t>());
    EXPECT_TRUE(after[root + "/arrives"]["previous_size"].is_null());
    EXPECT_EQ(after.count(root + "/goes"), 0u);
    EXPECT_EQ(after[root]["previous_size"], before[root]["size"]);

    // compareWith picks an older scan than the latest.
    const int64_t oldest = h.scans()[1]["time"].get<int64_t>();
    Json third = h.explore(Json{{"compareWith", oldest}});
    EXPECT_EQ(third["root"]["previous_scan_time"], oldest);
    std::map<std::string, Json> compared;
    nodes_by_path(third["root"], compared);
    EXPECT_TRUE(compared[root + "/arrives"]["previous_size"].is_null());
    EXPECT_EQ(compared[root + "/grows"]["previous_size"], before[root + "/grows"]["size"]);
}

TEST(ScanHistory, UsageEntriesCarryPreviousSizeOnlyWhenRemembered) {
    HistoryHome h;
    Json plain = h.usage(false);
    EXPECT_FALSE(plain.contains("previous_size"));
    EXPECT_FALSE(plain.contains("previous_scan_time"));
    EXPECT_TRUE(h.scans("usage").empty());

    Json first = h.usage();
    EXPECT_TRUE(first["previous_scan_time"].is_null());
    h.change();
    Json second = h.usage();
    EXPECT_EQ(second["previous_scan_time"], h.scans("usage")[1]["time"]);
    std::map<std::string, Json> before, after;
    nodes_by_path(first, before);
    nodes_by_path(second, after);
    const std::string root = h.tree.string();
    EXPECT_EQ(after[root + "/grows"]["previous_size"], 2'000'000u);
    EXPECT_EQ(after[root + "/grows/a.bin"]["previous_size"], 2'000'000u);
    EXPECT_TRUE(after[root + "/grows/more.bin"]["previous_size"].is_null());
    EXPECT_TRUE(after[root + "/arrives"]["previous_size"].is_null());
    EXPECT_EQ(after[root]["previous_size"], before[root]["size"]);
    // The two kinds measure differently and never compare with each other.
    EXPECT_TRUE(h.scans("explorer").empty());
}

TEST(ScanHistory, KeepsTheNewestScansPerTargetPrivately) {
    HistoryHome h;
    for (int i = 0; i < 4; ++i) h.explore(Json{{"keepScans", 3}});
    Json kept = h.scans();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_GT(kept[0]["time"].get<int64_t>(), kept[1]["time"].get<int64_t>());
    EXPECT_GT(kept[1]["time"].get<int64_t>(), kept[2]["time"].get<int64_t>());
    EXPECT_EQ(kept[0]["size"], h.explore(Json{{"rememberScan", false}})["root"]["size"]);
    // Not remembering stores nothing and compares with nothing.
    EXPECT_EQ(h.scans().size(), 3u);
    EXPECT_TRUE(h.explore(Json{{"rememberScan", false}})["root"]["previous_scan_time"].is_null());

    struct stat st {};
    ASSERT_EQ(::stat(h.database.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Reply cleared = call_history_command("clear_scan_history", Json::object());
    ASSERT_TRUE(cleared.has_value()) << cleared.error();
    EXPECT_EQ(*cleared, 3);
    EXPECT_TRUE(h.scans().empty());
    EXPECT_TRUE(h.explore()["root"]["previous_scan_time"].is_null());
}

TEST(ScanHistory, DamagedOrLockedHistoryNeverFailsAScan) {
    HistoryHome h;
    h.explore();
    // Locked: another process holds the database for itself.
    {
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(h.database.c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(store::execute(
                      holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM scan_summaries"),
                  SQLITE_OK);
        Json locked = h.explore();
        EXPECT_TRUE(locked["root"]["previous_scan_time"].is_null());
        EXPECT_GT(locked["root"]["size"].get<uint64_t>(), 0u);
        EXPECT_FALSE(
            call_history_command("list_scan_history", Json{{"targetPath", h.tree.string()}}).has_value());
        store::execute(holder, "ROLLBACK");
        sqlite3_close(holder);
    }
    EXPECT_EQ(h.scans().size(), 1u);

    // A stored summary whose bytes are damaged is passed over.
    {
        auto db =
            store::open_cache_database(h.database, {.name = "probe", .version = 1, .create = "", .drop = ""});
        ASSERT_TRUE(db);
        ASSERT_EQ(store::execute(db->handle(), "UPDATE scan_summaries SET summary = x'ff01'"), SQLITE_OK);
    }
    Json damaged_row = h.explore();
    EXPECT_TRUE(damaged_row["root"]["previous_scan_time"].is_null());
    EXPECT_EQ(h.scans().size(), 2u);

    // A file that is not a database at all is set aside and made anew.
    fs::remove(fs::path(h.database.string() + "-wal"));
    fs::remove(fs::path(h.database.string() + "-shm"));
    test::write_text(h.database, std::string(8192, 'z'));
    Json garbage = h.explore();
    EXPECT_TRUE(garbage["root"]["previous_scan_time"].is_null());
    EXPECT_GT(garbage["root"]["size"].get<uint64_t>(), 0u);
    EXPECT_TRUE(fs::exists(h.database.string() + std::string(store::kSetAsideSuffix)));
    EXPECT_EQ(h.scans().size(), 1u);
}

// A scan compares only with scans made with the same settings: a folder that
// was merely below another threshold, or deeper than another depth, is never
// shown as new.
TEST(ScanHistory, ComparesOnlyWithScansMadeWithTheSameSettings) {
    HistoryHome h;
    write_file(h.tree / "grows/small/s.bin", 600'000);  // listed at 0.5 MB, not at 1 MB
    const std::string small = (h.tree / "grows/small").string();
    std::map<std::string, Json> nodes;

    Json a1 = h.explore(Json{{"minSizeMb", 1.0}});
    Json b = h.explore(Json{{"minSizeMb", 0.5}});
    EXPECT_TRUE(b["root"]["previous_scan_time"].is_null());  // nothing made at 0.5 MB before
    nodes_by_path(b["root"], nodes);
    ASSERT_TRUE(nodes.contains(small));
    EXPECT_TRUE(nodes[small]["previous_size"].is_null());
    EXPECT_NE(b["root"]["scan_settings"], a1["root"]["scan_settings"]);

    h.change();
    Json a2 = h.explore(Json{{"minSizeMb", 1.0}});
    const Json stored = h.scans();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(a2["root"]["previous_scan_time"], stored[2]["time"]);  // the first, not the 0.5 MB one
    EXPECT_EQ(stored[2]["settings"], a1["root"]["scan_settings"]);
    EXPECT_EQ(stored[1]["settings"], b["root"]["scan_settings"]);
    nodes.clear();
    nodes_by_path(a2["root"], nodes);
    const std::string root = h.tree.string();
    EXPECT_TRUE(nodes[root + "/arrives"]["previous_size"].is_null());
    EXPECT_FALSE(nodes[root + "/stays"]["previous_size"].is_null());

    // The depth and the rules count as settings too.
    EXPECT_TRUE(h.explore(Json{{"minSizeMb", 1.0}, {"maxDepth", 1}})["root"]["previous_scan_time"].is_null());
    EXPECT_TRUE(h.explore(Json{{"minSizeMb", 1.0},
                               {"excludedPatterns", Json::array({"*.tmp"})}})["root"]["previous_scan_time"]
                    .is_null());

    // Naming a scan made with other settings is refused before the walk, with the reason.
    Reply refused = call_history_command(
        "scan_disk_for_explorer",
        Json{{"targetPath", root}, {"minSizeMb", 1.0}, {"compareWith", stored[1]["time"]}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("used minimum size"), std::string::npos) << refused.error();
    EXPECT_NE(refused.error().find("only scans made with the same settings can be compared"),
              std::string::npos)
        << refused.error();
    // The usage front refuses alike, for its own settings.
    h.usage();
    const Json usage_stored = h.scans("usage");
    Reply deeper = call_history_command(
        "disk_usage",
        Json{{"path", root}, {"depth", 3}, {"rememberScan", true}, {"compareWith", usage_stored[0]["time"]}});
    ASSERT_FALSE(deeper.has_value());
    EXPECT_NE(deeper.error().find("used depth 2"), std::string::npos) << deeper.error();
}

TEST(ScanHistory, KeepScansOutsideOneToAHundredIsRefused) {
    HistoryHome h;
    for (int keep : {0, 101}) {
        Reply r = call_history_command("scan_disk_for_explorer",
                                       Json{{"targetPath", h.tree.string()}, {"keepScans", keep}});
        ASSERT_FALSE(r.has_value()) << keep;
        EXPECT_EQ(r.error(),
                  "invalid args `keepScans` for command `scan_disk_for_explorer`: invalid value: "
                  "integer `" +
                      std::to_string(keep) + "`, expected a number of scans from 1 to 100");
    }
    EXPECT_TRUE(h.scans().empty());
}

// Scans stored before settings were recorded stay listed (without settings)
// and are never taken for the comparison.
TEST(ScanHistory, ScansStoredBeforeSettingsWereRecordedStayListed) {
    HistoryHome h;
    {
        fs::create_directories(h.database.parent_path());
        constexpr store::FeatureSchema kFirstVersion{
            .name = "scan_history",
            .version = 1,
            .create =
                "CREATE TABLE IF NOT EXISTS scan_summaries(id INTEGER PRIMARY KEY, source TEXT NOT NULL, "
                "target TEXT NOT NULL, time INTEGER NOT NULL, size INTEGER NOT NULL, file_count INTEGER "
                "NOT NULL, summary BLOB NOT NULL);",
            .drop = "DROP TABLE IF EXISTS scan_summaries;"};
        auto db = store::open_cache_database(h.database, kFirstVersion);
        ASSERT_TRUE(db) << db.error().message;
        const std::vector<uint8_t> blob = encode_summary({{h.tree.string(), 5, 1}});
        store::Statement insert(db->handle(),
                                "INSERT INTO scan_summaries(source, target, time, size, file_count, summary) "
                                "VALUES ('explorer', ?1, 1000, 5, 1, ?2)");
        insert.bind(1, h.tree.string());
        insert.bind(2, std::span<const uint8_t>(blob));
        ASSERT_EQ(insert.step(), SQLITE_DONE);
    }
    Json scan = h.explore();
    EXPECT_TRUE(scan["root"]["previous_scan_time"].is_null());
    const Json stored = h.scans();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["time"], 1000);
    EXPECT_TRUE(stored[1]["settings"].is_null());
    EXPECT_EQ(h.explore()["root"]["previous_scan_time"], stored[0]["time"]);
}

TEST(ScanHistory, ListRefusesAnUnknownKind) {
    HistoryHome h;
    Reply r = call_history_command("list_scan_history", Json{{"targetPath", "x"}, {"kind", "junk"}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Unknown scan kind: junk (expected \"explorer\" or \"usage\")");
}

TEST(ScanSummaryEncoding, RoundTripsAndRefusesDamagedBytes) {
    const ScanSummary summary = {
        {"/home/u", 9'000'000, 12},
        {"/home/u/Downloads", 5'000'000, std::nullopt},
        {"/home/u/Downloads/[small items]", 700, std::nullopt},
        {"/Applications", 0, 0},
        {"/home/u/Dö\xff", UINT64_MAX, UINT64_MAX},
    };
    const std::vector<uint8_t> bytes = encode_summary(summary);
    auto back = decode_summary(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), summary.size());
    for (size_t i = 0; i < summary.size(); ++i) {
        EXPECT_EQ((*back)[i].path, summary[i].path);
        EXPECT_EQ((*back)[i].size, summary[i].size);
        EXPECT_EQ((*back)[i].file_count, summary[i].file_count);
    }
    // Every cut short of the whole, and a byte too many, is refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(decode_summary(std::span(bytes).first(cut))) << cut;
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(decode_summary(longer));
    EXPECT_TRUE(decode_summary(encode_summary({}))->empty());
}

}  // namespace
}  // namespace pelmora::history
