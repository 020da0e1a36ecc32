#include "disk_explorer/progress_tracker.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace pelmora::disk_explorer {
namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand, and a sink that keeps every payload.
struct Harness {
    ProgressTracker::TimePoint now{};
    std::vector<Json> events;

    ProgressTracker make(uint64_t total_items, std::optional<std::string> scan_id = std::nullopt) {
        return ProgressTracker(
            [this](const std::string& name, const Json& payload) {
                EXPECT_EQ(name, "scan_progress");
                events.push_back(payload);
            },
            total_items, [this] { return now; }, std::move(scan_id));
    }
};

TEST(ProgressTracker, ZeroItemsSendsOnlyTheFinalReport) {
    Harness h;
    auto tracker = h.make(0);
    tracker.emit_final();
    ASSERT_EQ(h.events.size(), 1u);
    EXPECT_EQ(h.events[0].dump(),
              R"({"current_folder":"Complete","current_file":null,"folders_scanned":0,"files_scanned":0,)"
              R"("bytes_scanned":0,"percent_complete":100.0,"estimated_seconds_remaining":0.0})");
}

TEST(ProgressTracker, ThrottlesUpdatesToOneReportPerInterval) {
    Harness h;
    auto tracker = h.make(2);
    tracker.update_file("/a", 10);  // the first update reports at once
    ASSERT_EQ(h.events.size(), 1u);
    EXPECT_EQ(h.events[0]["current_file"], "/a");
    EXPECT_EQ(h.events[0]["files_scanned"], 1);

    h.now += 10ms;
    tracker.update_folder("/b");
    EXPECT_EQ(h.events.size(), 1u) << "10 ms after a report";
    h.now += 39ms;
    tracker.update_small_directory("/c", 5);
    EXPECT_EQ(h.events.size(), 1u) << "49 ms after a report";
    h.now += 1ms;
    tracker.update_file("/d", 1);
    ASSERT_EQ(h.events.size(), 2u) << "50 ms after a report";
    EXPECT_EQ(h.events[1]["current_file"], "/d");
    EXPECT_EQ(h.events[1]["folders_scanned"], 2);
    EXPECT_EQ(h.events[1]["files_scanned"], 2);
    EXPECT_EQ(h.events[1]["bytes_scanned"], 16);

    // An unthrottled report restarts the interval too.
    h.now += 30ms;
    tracker.begin_item("/item");
    ASSERT_EQ(h.events.size(), 3u);
    EXPECT_TRUE(h.events[2]["current_file"].is_null());
    EXPECT_EQ(h.events[2]["current_folder"], "/item");
    h.now += 30ms;
    tracker.update_file("/e", 1);
    EXPECT_EQ(h.events.size(), 3u);
}

TEST(ProgressTracker, PercentFollowsCompletedItems) {
    Harness h;
    auto tracker = h.make(4);
    tracker.begin_item("/one");
    EXPECT_EQ(h.events.back()["percent_complete"], 0.0);
    tracker.complete_item();
    tracker.begin_item("/two");
    EXPECT_EQ(h.events.back()["percent_complete"], 25.0);
    EXPECT_EQ(tracker.percent_complete(), 25.0);
}

// Brings the tracker to `bytes` counted with `completed` of its items done,
// then reports at `at` after the start.
Json report_after(Harness& h, ProgressTracker& tracker, uint64_t completed, uint64_t bytes,
                  std::chrono::duration<double> at) {
    for (uint64_t i = 0; i < completed; ++i) tracker.complete_item();
    tracker.add(ScanCounts{0, 1, bytes}, "/f");
    h.now = ProgressTracker::TimePoint{} + std::chrono::duration_cast<std::chrono::nanoseconds>(at);
    tracker.emit_progress(std::nullopt);
    return h.events.back();
}

TEST(ProgressTracker, EstimatesRemainingTimeInStepsOfFive) {
    struct Case {
        const char* what;
        uint64_t bytes;
        double at_seconds;
        Json expected;
    };
    // 3 of 12 items done, so 9 more of the same average size remain.
    const Case cases[] = {
        {"36 s rounds to 35", 600'000'000, 12.0, 35.0},             // 50,000,000 B/s
        {"36000 s capped at 3600", 600'000'000, 12'000.0, 3600.0},  // 50,000 B/s
        {"37.5 s rounds up to 40", 750'000'000, 12.5, 40.0},        // 60,000,000 B/s
        {"under 1000 B/s gives none", 2'000, 3.0, nullptr},
        {"before 3 s there is none", 600'000'000, 2.9, nullptr},
    };
    for (const auto& c : cases) {
        Harness h;
        auto tracker = h.make(12);
        Json report = report_after(h, tracker, 3, c.bytes, std::chrono::duration<double>(c.at_seconds));
        EXPECT_EQ(report["estimated_seconds_remaining"], c.expected) << c.what;
    }
}

TEST(ProgressTracker, NoEstimateBeforeAnyItemIsComplete) {
    Harness h;
    auto tracker = h.make(12);
    EXPECT_TRUE(report_after(h, tracker, 0, 600'000'000, 12s)["estimated_seconds_remaining"].is_null());
}

TEST(ProgressTracker, EstimateIsZeroWhenEveryItemIsDone) {
    Harness h;
    auto tracker = h.make(3);
    EXPECT_EQ(report_after(h, tracker, 3, 600'000'000, 12s)["estimated_seconds_remaining"], 0.0);
}

TEST(ProgressTracker, RateIsSmoothedAndOnlyRecomputedAfterTwoSeconds) {
    Harness h;
    auto tracker = h.make(12);
    // 10 s at 60,000,000 B/s: the first rate is taken as it is.
    Json first = report_after(h, tracker, 3, 600'000'000, 10s);
    EXPECT_EQ(first["estimated_seconds_remaining"], 30.0);  // 1.8e9 / 6e7

    // 1 s later the rate is not recomputed although the bytes grew.
    tracker.add(ScanCounts{0, 0, 600'000'000}, "/g");
    h.now += 1s;
    tracker.emit_progress(std::nullopt);
    EXPECT_EQ(h.events.back()["estimated_seconds_remaining"], 60.0);  // 3.6e9 / 6e7

    // 2 s after the last rate: momentary 3e8 B/s over 2 s, smoothed
    // 0.3 x 3e8 + 0.7 x 6e7 = 1.32e8; 3.6e9 / 1.32e8 = 27.3 -> 25.
    h.now += 1s;
    tracker.emit_progress(std::nullopt);
    EXPECT_EQ(h.events.back()["estimated_seconds_remaining"], 25.0);

    // Without new bytes the smoothed rate is kept.
    h.now += 5s;
    tracker.emit_progress(std::nullopt);
    EXPECT_EQ(h.events.back()["estimated_seconds_remaining"], 25.0);
}

TEST(ProgressTracker, SettlingAnItemReplacesWhatItCountedWhileWalking) {
    Harness h;
    auto tracker = h.make(2);
    tracker.add(ScanCounts{2, 3, 100}, "/before");
    tracker.begin_item("/item");
    tracker.add(ScanCounts{5, 5, 500}, "/item/x");
    tracker.settle_item(ScanCounts{1, 2, 300});
    EXPECT_EQ(tracker.counts(), (ScanCounts{3, 5, 400}));
}

TEST(ProgressTracker, AFailingSinkDoesNotStopTheScan) {
    ProgressTracker tracker([](const std::string&, const Json&) { throw std::runtime_error("window gone"); },
                            1);
    EXPECT_NO_THROW(tracker.update_file("/a", 1));
    EXPECT_NO_THROW(tracker.emit_final());
    EXPECT_EQ(tracker.counts().files, 1u);
}

TEST(ProgressTracker, ANewerScanSilencesTheOlderOne) {
    Harness older_h, newer_h;
    auto older = older_h.make(1);
    older.emit_progress(std::nullopt);
    auto newer = newer_h.make(1);
    older.update_file("/old/a", 7);
    older.emit_final();
    newer.emit_final();
    EXPECT_EQ(older_h.events.size(), 1u);  // only the report from before the newer scan began
    EXPECT_EQ(older.counts().files, 1u);   // still counting for its own answer
    ASSERT_EQ(newer_h.events.size(), 1u);
    EXPECT_EQ(newer_h.events[0]["current_folder"], "Complete");
}

TEST(ProgressTracker, ScansWithAnIdReportUnderItAndAreNeverSilenced) {
    Harness a_h, b_h, plain_h;
    auto a = a_h.make(1, "tab-1");
    a.emit_progress(std::nullopt);
    auto b = b_h.make(1, "tab-2");
    auto plain = plain_h.make(1);  // a scan without an id begins after both
    a.update_file("/a/x", 7);
    b.emit_final();
    a.emit_final();
    plain.emit_final();
    ASSERT_EQ(a_h.events.size(), 2u);
    for (const Json& e : a_h.events) EXPECT_EQ(e["scan_id"], "tab-1");
    EXPECT_EQ(a_h.events[1]["current_folder"], "Complete");
    EXPECT_EQ(a_h.events[1]["files_scanned"], 1);
    ASSERT_EQ(b_h.events.size(), 1u);
    EXPECT_EQ(b_h.events[0]["scan_id"], "tab-2");
    ASSERT_EQ(plain_h.events.size(), 1u);
    EXPECT_FALSE(plain_h.events[0].contains("scan_id"));
}

}  // namespace
}  // namespace pelmora::disk_explorer
