// Stopping scans by id through the command table, and the progress reports
// that carry the id.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_thread.hpp"
#include "app/registry.hpp"
#include "app/runtime.hpp"
#include "log_hold.hpp"
#include "support/fixtures.hpp"

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::LogHold;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;

// Far beyond what any of these scans needs; only a hang reaches it.
constexpr auto kGenerous = 60s;

// One command in flight with the events it sent. `on_event` runs on the
// scan's own thread, before the event is kept; it may block the scan there.
class Running {
public:
    using OnEvent = std::function<void(const Json& payload)>;

    Running(
        const std::string& name, const Json& args, OnEvent on_event = {},
        const SyncExecutor& run_sync = [](std::function<void()> job) { job(); })
        : on_event_(std::move(on_event)) {
        auto sink = [this](const std::string& event, const Json& payload) {
            if (event != "scan_progress") return;
            if (on_event_) on_event_(payload);
            std::lock_guard lock(mu_);
            events_.push_back(payload);
        };
        bool handled = handle_command(
            name, args, CallContext{sink}, [this](Reply r) { answer_.set_value(std::move(r)); }, run_sync);
        EXPECT_TRUE(handled) << name;
        future_ = answer_.get_future();
    }

    // Whether the answer came within `bound`.
    bool answered_within(std::chrono::seconds bound) {
        return future_.wait_for(bound) == std::future_status::ready;
    }

    // Waits for the answer and, unless told otherwise, for the task to end.
    Reply answer(bool until_idle = true) {
        if (future_.wait_for(kGenerous) != std::future_status::ready) {
            ADD_FAILURE() << "the scan did not answer";
            std::abort();  // its thread still uses this object
        }
        Reply r = future_.get();
        if (until_idle) runtime::wait_idle();
        return r;
    }

    std::vector<Json> events() {
        std::lock_guard lock(mu_);
        return events_;
    }

private:
    OnEvent on_event_;
    std::mutex mu_;
    std::vector<Json> events_;
    std::promise<Reply> answer_;
    std::future<Reply> future_;
};

// A command answered at once; other scans may still run meanwhile.
Reply call_now(const std::string& name, const Json& args) {
    Running r(name, args);
    return r.answer(false);
}

size_t entries_in(const char* folder) {
    size_t n = 0;
    if (DIR* d = ::opendir(folder)) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// Waits (within the generous bound) until `count()` is back to `idle`.
// Fewer than at idle is no leak: a thread pool may let idle workers go.
size_t settles_at(size_t idle, const std::function<size_t()>& count) {
    const auto until = std::chrono::steady_clock::now() + kGenerous;
    size_t now = count();
    while (now > idle && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
        now = count();
    }
    return now;
}

// The figure `count()` keeps for a while: a finished task's thread is
// detached and may still be on its way out just after the answer.
size_t steady(const std::function<size_t()>& count) {
    size_t last = count();
    for (int same = 0; same < 10;) {
        std::this_thread::sleep_for(20ms);
        const size_t now = count();
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

// Processor time the process has used so far, in clock ticks.
uint64_t cpu_ticks() {
    std::string stat = test::read_text("/proc/self/stat");
    // The fields after the command name (which may hold spaces) start past its ')'.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    uint64_t utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return utime + stime;
}

// Nothing left running burns processor time: half a second of waiting
// costs far less than half a second of one core (a spinning thread would
// use all of it).
void expect_idle_processor() {
    const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    const uint64_t before = cpu_ticks();
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(cpu_ticks() - before, static_cast<uint64_t>(ticks_per_second / 4));
}

// A home folder with many small files across many folders and a few pairs
// of large identical files in Documents, and an application cache.
class ScanFixture : public ::testing::Test {
protected:
    static constexpr int kFolders = 60;
    static constexpr int kFilesPerFolder = 25;
    static constexpr int kPairs = 3;
    static constexpr int kCacheFolders = 10;
    static constexpr int kFilesPerCache = 20;

    void SetUp() override {
        for (int c = 0; c < kCacheFolders; ++c)
            for (int i = 0; i < kFilesPerCache; ++i)
                write_file(cache_ / ("app" + std::to_string(c)) / ("f" + std::to_string(i)), 100);
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < kFilesPerFolder; ++i)
                write_file(home_ / "Documents" / ("d" + std::to_string(f)) / ("f" + std::to_string(i)), 10,
                           static_cast<char>('a' + i % 26));
        for (int p = 0; p < kPairs; ++p) {
            const uint64_t size = (4u << 20) + static_cast<uint64_t>(p);
            write_file(home_ / "Documents/big" / ("p" + std::to_string(p) + "-a"), size, 'z');
            write_file(home_ / "Documents/big" / ("p" + std::to_string(p) + "-b"), size, 'z');
        }
    }

    static constexpr int kFiles = kFolders * kFilesPerFolder + 2 * kPairs;

    TempDir home_;
    TempDir cache_;
    ScopedEnv env_{"HOME", home_.path().string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (home_ / ".config").string()};
    ScopedEnv cache_env_{"XDG_CACHE_HOME", cache_.path().string()};
};

struct CancelCase {
    const char* what;
    std::string command;
    Json args;
    std::function<bool(const Json&)> at;  // the event during which the cancel is sent
};

TEST_F(ScanFixture, CancelStopsTheScanWhereverItIsAndALaterScanWorks) {
    auto walking = [](const Json& e) {
        return e.value("files_scanned", 0) >= 1 && e.value("bytes_hashed", 0) == 0;
    };
    const std::vector<CancelCase> cases = {
        {"junk, mid-walk", "scan_junk_files", Json::object(), walking},
        {"large files, mid-walk", "scan_large_files", Json{{"minSizeMb", 1}}, walking},
        // Without the fingerprint store, which the warm-up may have filled: the
        // files must be read for the scan to be caught reading.
        {"duplicates, mid-walk", "scan_duplicate_files", Json{{"rememberFingerprints", false}}, walking},
        {"duplicates, mid-hash", "scan_duplicate_files", Json{{"rememberFingerprints", false}},
         [](const Json& e) { return e.value("bytes_hashed", 0) > 0; }},
        {"explorer, mid-walk", "scan_disk_for_explorer",
         Json{{"targetPath", (home_ / "Documents").string()}, {"minSizeMb", 0.0}},
         [](const Json& e) { return e.value("folders_scanned", 0) >= 1; }},
    };
    // Warm up, so the thread pools exist before the idle figures are taken.
    ASSERT_TRUE(call_now("scan_duplicate_files", Json{{"scanId", "warm"}}).has_value());
    const size_t idle_threads = steady([] { return entries_in("/proc/self/task"); });
    const size_t idle_fds = steady([] { return entries_in("/proc/self/fd"); });

    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = std::string("cancel-") + c.what;
        std::promise<void> reached, sent;
        auto sent_f = sent.get_future().share();
        bool stopped_once = false;
        Json args = c.args;
        args["scanId"] = id;
        Running scan(c.command, args, [&](const Json& e) {
            if (stopped_once || !c.at(e)) return;
            stopped_once = true;
            reached.set_value();
            sent_f.wait();  // holds the scan right here until the cancel is in
        });
        ASSERT_EQ(reached.get_future().wait_for(kGenerous), std::future_status::ready);
        Reply told = call_now("cancel_scan", Json{{"scanId", id}});
        sent.set_value();
        ASSERT_TRUE(told.has_value()) << told.error();
        EXPECT_EQ(*told, Json(true));

        Reply answer = scan.answer();
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), "Scan cancelled");
        for (const Json& e : scan.events()) EXPECT_NE(e.value("current_folder", ""), "Complete");

        // Gone from the table: cancelling again finds nothing.
        EXPECT_EQ(*call_now("cancel_scan", Json{{"scanId", id}}), Json(false));
        EXPECT_LE(settles_at(idle_threads, [] { return entries_in("/proc/self/task"); }), idle_threads);
        EXPECT_LE(settles_at(idle_fds, [] { return entries_in("/proc/self/fd"); }), idle_fds);

        Running again(c.command, c.args);
        EXPECT_TRUE(again.answer().has_value());
    }

    expect_idle_processor();
}

// Every scan held at its first log record, with sync commands on a command
// thread as the transports run them: a cancel sent then (before a task has
// listed itself, or while a long command runs) is answered at once and
// stops the scan.
TEST_F(ScanFixture, ACancelSentAsTheScanStartsIsAnsweredAtOnceAndStopsIt) {
    struct StartCase {
        std::string command;
        Json args;
        std::string first_record;
    };
    const std::vector<StartCase> cases = {
        {"scan_junk_files", Json::object(), "Starting junk files scan"},
        {"scan_large_files", Json::object(), "Starting large files scan"},
        {"scan_duplicate_files", Json::object(), "Starting duplicate files scan"},
        {"scan_disk_for_explorer", Json{{"targetPath", (home_ / "Documents").string()}},
         "Starting disk explorer scan"},
        {"analyze_home_directory", Json::object(), "Analyzing home directory"},
        {"scan_directory", Json{{"path", (home_ / "Documents").string()}, {"depth", 3}},
         "Scanning directory"},
    };
    CommandThread command_thread;
    SyncExecutor on_command_thread = [&](std::function<void()> job) { command_thread.post(std::move(job)); };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string id = "start-" + c.command;
        Json args = c.args;
        args["scanId"] = id;
        LogHold hold(c.first_record);
        Running scan(c.command, args, {}, on_command_thread);
        ASSERT_TRUE(hold.reached(kGenerous));
        Running cancel("cancel_scan", Json{{"scanId", id}}, {}, on_command_thread);
        const bool answered = cancel.answered_within(10s);
        hold.release();
        EXPECT_TRUE(answered) << "cancel_scan waited for the scan";
        Reply told = cancel.answer(false);
        ASSERT_TRUE(told.has_value()) << told.error();
        EXPECT_EQ(*told, Json(true));
        Reply answer = scan.answer();
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), "Scan cancelled");
    }
    // The same commands without a cancel still answer as before.
    Reply home = Running("analyze_home_directory", Json::object(), {}, on_command_thread).answer();
    ASSERT_TRUE(home.has_value()) << home.error();
    EXPECT_TRUE((*home)["categories"].is_array());
    Reply folder = Running("scan_directory", Json{{"path", (home_ / "Documents").string()}, {"depth", 1}}, {},
                           on_command_thread)
                       .answer();
    ASSERT_TRUE(folder.has_value()) << folder.error();
    EXPECT_EQ((*folder)["file_count"], kFiles);
    expect_idle_processor();
}

// Browser mode sends a scan and its cancel on separate connections, so the
// cancel may arrive first: the scan then stops as soon as it is listed, and
// the cancel is spent on it.
TEST_F(ScanFixture, ACancelThatOvertakesItsScanStopsItWhenItStarts) {
    const std::vector<std::pair<std::string, Json>> cases = {
        {"scan_junk_files", Json::object()},
        {"scan_large_files", Json::object()},
        {"scan_duplicate_files", Json::object()},
        {"scan_disk_for_explorer", Json{{"targetPath", (home_ / "Documents").string()}}},
    };
    for (const auto& [command, plain_args] : cases) {
        SCOPED_TRACE(command);
        Json args = plain_args;
        args["scanId"] = "early-" + command;
        Reply told = call_now("cancel_scan", Json{{"scanId", args["scanId"]}});
        ASSERT_TRUE(told.has_value()) << told.error();
        EXPECT_EQ(*told, Json(false)) << "nothing was running yet";
        Reply answer = Running(command, args).answer();
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), "Scan cancelled");
        Reply again = Running(command, args).answer();
        EXPECT_TRUE(again.has_value()) << again.error();
    }
}

TEST_F(ScanFixture, SmartScanScansReportProgressOnlyUnderAnId) {
    for (const char* command : {"scan_junk_files", "scan_large_files", "scan_duplicate_files"}) {
        Running plain(command, Json::object());
        ASSERT_TRUE(plain.answer().has_value()) << command;
        EXPECT_TRUE(plain.events().empty()) << command;
    }

    Running junk("scan_junk_files", Json{{"scanId", "J"}});
    Reply junk_found = junk.answer();
    ASSERT_TRUE(junk_found.has_value()) << junk_found.error();
    auto junk_events = junk.events();
    ASSERT_FALSE(junk_events.empty());
    for (const Json& e : junk_events) {
        EXPECT_EQ(e["scan_id"], "J");
        EXPECT_EQ(e["scan"], "junk");
        EXPECT_TRUE(e["current_folder"].is_string());
        EXPECT_FALSE(e.contains("bytes_hashed"));
    }
    // Every cache file was measured (other places of the machine may add some).
    EXPECT_GE(junk_events.back()["files_scanned"].get<uint64_t>(), uint64_t{kCacheFolders * kFilesPerCache});

    Running large("scan_large_files", Json{{"scanId", "L"}});
    ASSERT_TRUE(large.answer().has_value());
    auto events = large.events();
    ASSERT_FALSE(events.empty());
    for (const Json& e : events) {
        EXPECT_EQ(e["scan_id"], "L");
        EXPECT_EQ(e["scan"], "large_files");
        EXPECT_TRUE(e["current_folder"].is_string());
        EXPECT_FALSE(e.contains("bytes_hashed"));
    }
    EXPECT_EQ(events.back()["files_scanned"], kFiles);

    Running dups("scan_duplicate_files", Json{{"scanId", "D"}});
    Reply found = dups.answer();
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_EQ((*found)["total_groups"], kPairs);
    events = dups.events();
    ASSERT_FALSE(events.empty());
    uint64_t last_hashed = 0;
    for (const Json& e : events) {
        EXPECT_EQ(e["scan_id"], "D");
        EXPECT_EQ(e["scan"], "duplicates");
        EXPECT_GE(e["bytes_hashed"].get<uint64_t>(), last_hashed);
        last_hashed = e["bytes_hashed"].get<uint64_t>();
    }
    // Every pair is read whole (the small files lie below the size floor),
    // and the final report shows all of it done.
    uint64_t pair_bytes = 0;
    for (uint64_t p = 0; p < kPairs; ++p) pair_bytes += 2 * ((4u << 20) + p);
    const Json& final_report = events.back();
    EXPECT_EQ(final_report["files_scanned"], kFiles);
    EXPECT_EQ(final_report["bytes_hashed"], pair_bytes);
    EXPECT_EQ(final_report["bytes_hashed"], final_report["bytes_to_hash"]);
}

TEST(ScanCancel, NothingRunsUnderAnUnknownId) {
    Reply r = call_now("cancel_scan", Json{{"scanId", "nobody"}});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, Json(false));
    Reply missing = call_now("cancel_scan", Json::object());
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(
        missing.error(),
        "invalid args `scanId` for command `cancel_scan`: command cancel_scan missing required key scanId");
}

TEST(ExplorerProgress, TwoOverlappingScansEachEndWithTheirOwnComplete) {
    TempDir dirs;
    for (const char* side : {"a", "b"})
        for (int i = 0; i < 20; ++i) write_file(dirs / side / ("sub" + std::to_string(i)) / "f", 5000);

    // The first scan is held at its first report until the second has finished.
    std::promise<void> first_reported, second_done;
    auto second_done_f = second_done.get_future().share();
    bool held = false;
    Running first("scan_disk_for_explorer", Json{{"targetPath", (dirs / "a").string()}, {"scanId", "tab-1"}},
                  [&](const Json&) {
                      if (held) return;
                      held = true;
                      first_reported.set_value();
                      second_done_f.wait();
                  });
    ASSERT_EQ(first_reported.get_future().wait_for(kGenerous), std::future_status::ready);
    Running second("scan_disk_for_explorer",
                   Json{{"targetPath", (dirs / "b").string()}, {"scanId", "tab-2"}});
    ASSERT_TRUE(second.answer(false).has_value());  // the first is still running
    second_done.set_value();
    ASSERT_TRUE(first.answer().has_value());

    for (auto* scan : {&first, &second}) {
        const std::string id = scan == &first ? "tab-1" : "tab-2";
        auto events = scan->events();
        ASSERT_FALSE(events.empty()) << id;
        int completes = 0;
        for (const Json& e : events) {
            EXPECT_EQ(e["scan_id"], id);
            if (e["current_folder"] == "Complete") ++completes;
        }
        EXPECT_EQ(completes, 1) << id;
        EXPECT_EQ(events.back()["current_folder"], "Complete") << id;
        EXPECT_EQ(events.back()["files_scanned"], 20) << id;
    }
}

}  // namespace
}  // namespace pelmora
