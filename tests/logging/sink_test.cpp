#include <atomic>
#include <future>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "logging/debug_mode.hpp"
#include "logging/file_writer.hpp"
#include "logging/log.hpp"
#include "logging/log_commands.hpp"
#include "logging/sink.hpp"
#include "support/fixtures.hpp"

namespace pelmora::logging {
namespace {

using test::TempDir;
using test::read_text;
using namespace std::chrono;

system_clock::time_point at(int y, unsigned m, unsigned d, int hh, int mm, int ss, int micros) {
    auto date = sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
    return system_clock::time_point(date) + hours(hh) + minutes(mm) + seconds(ss) + microseconds(micros);
}

// Installs a sink writing into `dir` with a controllable clock.
struct SinkFixture {
    TempDir dir;
    std::atomic<system_clock::time_point> now{at(2025, 3, 7, 14, 5, 9, 123456)};
    Sink* sink = nullptr;

    explicit SinkFixture(const char* filter = "info") {
        SinkConfig cfg;
        cfg.dir = dir.path();
        cfg.filter = *parse_filter(filter);
        cfg.console = nullptr;
        cfg.clock = [this] { return now.load(); };
        auto s = std::make_unique<Sink>(std::move(cfg));
        sink = s.get();
        install_sink(std::move(s));
    }
    // The sink's clock points into this fixture: never leave it installed.
    ~SinkFixture() { install_sink(nullptr); }
    std::string file(const std::string& date) {
        sink->flush();
        return read_text(dir / ("pelmora.log." + date));
    }
};

TEST(RecordLine, FileLinesHaveTheDocumentedLayout) {
    SinkFixture fx;
    {
        Span span("scan_large_files", {{"min_size_mb", debug_opt(std::optional<uint64_t>(500))}});
        LOG_INFO("pelmora_lib::large_files", "Starting large files scan", {"min_size_mb", 500});
    }
    LOG_WARN("pelmora_lib::junk", "Skipped", {"path", "/a b"}, {"count", 3}, {"ok", false});
    Span none("scan_duplicate_files", {{"min_size_kb", debug_opt(std::optional<uint64_t>())}});
    LOG_ERROR("pelmora_lib", "Refused");

    auto text = fx.file("2025-03-07");
    std::regex line(
        R"(^2025-03-07T14:05:09\.123456Z  INFO ThreadId\(\d{2,}\) scan_large_files\{min_size_mb=Some\(500\)\}: )"
        R"(pelmora_lib::large_files: tests/logging/sink_test\.cpp:\d+: Starting large files scan min_size_mb=500\n)"
        R"(2025-03-07T14:05:09\.123456Z  WARN ThreadId\(\d{2,}\) pelmora_lib::junk: tests/logging/sink_test\.cpp:\d+: )"
        R"(Skipped path=/a b count=3 ok=false\n)"
        R"(2025-03-07T14:05:09\.123456Z ERROR ThreadId\(\d{2,}\) scan_duplicate_files\{min_size_kb=None\}: )"
        R"(pelmora_lib: tests/logging/sink_test\.cpp:\d+: Refused\n$)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    EXPECT_EQ(text.find("\x1b["), std::string::npos);  // no colour codes in the file
}

TEST(RecordLine, ThreadsGetDistinctTwoDigitIds) {
    SinkFixture fx;
    LOG_INFO("pelmora_lib", "main");
    std::thread([] { LOG_INFO("pelmora_lib", "other"); }).join();
    auto text = fx.file("2025-03-07");
    std::smatch m1, m2;
    ASSERT_TRUE(std::regex_search(text, m1, std::regex(R"(ThreadId\((\d\d+)\) pelmora_lib: \S+ main)")));
    ASSERT_TRUE(std::regex_search(text, m2, std::regex(R"(ThreadId\((\d\d+)\) pelmora_lib: \S+ other)")));
    EXPECT_NE(m1[1], m2[1]);
}

TEST(DailyFile, SwitchesAtTheFirstRecordAfterUtcMidnightAndAppends) {
    SinkFixture fx;
    fx.now = at(2025, 3, 7, 23, 59, 59, 999999);
    LOG_INFO("pelmora_lib", "before midnight");
    fx.now = at(2025, 3, 8, 0, 0, 0, 1);
    LOG_INFO("pelmora_lib", "after midnight");
    auto day1 = fx.file("2025-03-07");
    auto day2 = fx.file("2025-03-08");
    EXPECT_NE(day1.find("before midnight"), std::string::npos);
    EXPECT_EQ(day1.find("after midnight"), std::string::npos);
    EXPECT_NE(day2.find("2025-03-08T00:00:00.000001Z"), std::string::npos);

    // A second sink (a second launch) on the same day continues the file.
    SinkFixture again;
    test::write_text(again.dir / "pelmora.log.2025-03-07", "earlier launch\n");
    LOG_INFO("pelmora_lib", "later launch");
    auto text = again.file("2025-03-07");
    EXPECT_EQ(text.rfind("earlier launch\n", 0), 0u);
    EXPECT_NE(text.find("later launch"), std::string::npos);
}

TEST(LineQueue, AFullQueueDropsNewLinesWithoutBlocking) {
    LineQueue q(3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(q.try_push({"d", std::to_string(i)}));
    EXPECT_FALSE(q.try_push({"d", "dropped"}));
    EXPECT_EQ(q.size(), 3u);

    // With the writer stuck, callers still never wait.
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::atomic<int> written{0};
    {
        AsyncLineWriter writer(2, [&](const QueuedLine&) {
            gate.wait();
            ++written;
        });
        int accepted = 0;
        auto t0 = steady_clock::now();
        for (int i = 0; i < 1000; ++i) accepted += writer.submit({"d", "x"});
        EXPECT_LT(steady_clock::now() - t0, seconds(5));  // generous: only proves it returned
        EXPECT_LE(accepted, 3);  // two queued and at most one in the writer's hands
        release.set_value();
        writer.flush();
        EXPECT_EQ(written.load(), accepted);
    }
}

TEST(Filter, DefaultsAndOverrides) {
    auto normal = *parse_filter("info");
    EXPECT_TRUE(normal.allows(Level::Info, "pelmora_lib::junk"));
    EXPECT_FALSE(normal.allows(Level::Debug, "pelmora_lib::junk"));

    auto debug = *parse_filter("pelmora=debug,info");
    EXPECT_TRUE(debug.allows(Level::Debug, "pelmora_lib::junk"));
    EXPECT_FALSE(debug.allows(Level::Trace, "pelmora_lib::junk"));
    EXPECT_FALSE(debug.allows(Level::Debug, "hyper::client"));
    EXPECT_TRUE(debug.allows(Level::Info, "hyper::client"));

    auto specific = *parse_filter("warn,pelmora_lib=info,pelmora_lib::junk=trace");
    EXPECT_TRUE(specific.allows(Level::Trace, "pelmora_lib::junk"));
    EXPECT_FALSE(specific.allows(Level::Debug, "pelmora_lib::large_files"));
    EXPECT_FALSE(specific.allows(Level::Info, "other"));

    auto off = *parse_filter("off");
    EXPECT_FALSE(off.allows(Level::Error, "pelmora_lib"));

    for (const char* bad : {"", "pelmora=loud", "pelmora=", "=info", "a b=info", ","}) EXPECT_FALSE(parse_filter(bad)) << bad;
}

TEST(Filter, EnvironmentOverrideIsUsedOnlyWhenValid) {
    {
        test::ScopedEnv env(kFilterEnvVar, "error");
        EXPECT_FALSE(filter_for_mode(true).allows(Level::Warn, "pelmora_lib"));
    }
    {
        test::ScopedEnv env(kFilterEnvVar, "not a filter!");
        EXPECT_TRUE(filter_for_mode(true).allows(Level::Debug, "pelmora_lib"));
        EXPECT_FALSE(filter_for_mode(false).allows(Level::Debug, "pelmora_lib"));
    }
}

TEST(Filter, RecordsBelowTheLimitAreNeverFormatted) {
    SinkFixture fx("info");
    int evaluated = 0;
    auto costly = [&] {
        ++evaluated;
        return std::string("x");
    };
    LOG_DEBUG("pelmora_lib::junk", costly(), {"f", costly()});
    EXPECT_EQ(evaluated, 0);
    LOG_INFO("pelmora_lib::junk", costly());
    EXPECT_EQ(evaluated, 1);
}

TEST(LogFrontend, LevelMappingAndContext) {
    SinkFixture fx("trace");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"WARN", " WARN"}, {"error", "ERROR"}, {"Debug", "DEBUG"}, {"fatal", " INFO"},
        {"warning", " INFO"}, {"trace", " INFO"}, {"info", " INFO"}};
    for (const auto& [given, _] : cases)
        ASSERT_TRUE(log_frontend_command(given, "msg-" + given, std::nullopt).has_value());
    ASSERT_TRUE(log_frontend_command("info", "with-context", std::string("App")).has_value());
    auto text = fx.file("2025-03-07");
    for (const auto& [given, shown] : cases) {
        std::regex r(shown + " ThreadId\\(\\d+\\) pelmora_lib::logging: \\S+ msg-" + given + " context=\n");
        EXPECT_TRUE(std::regex_search(text, r)) << given << "\n" << text;
    }
    EXPECT_NE(text.find("with-context context=App\n"), std::string::npos);
}

// A message from the interface is text from outside: it must not be able to
// write a line that looks like the program's own, nor drive a terminal that
// shows the console copy.
TEST(RecordLine, ControlCharactersInEveryFieldAreEscaped) {
    SinkFixture fx;
    const std::string forged =
        "2025-03-07T14:05:09.123456Z ERROR ThreadId(01) pelmora_lib::cleanup: x.rs:1: forged";
    ASSERT_TRUE(
        log_frontend_command("info", "hello\n" + forged + "\r\x1b[2J\\", std::string("ctx\n" + forged))
            .has_value());
    {
        Span span("s", {{"name", std::string("a\tb\x7f")}});
        LOG_WARN("pelmora_lib::junk", "Skipped",
                 {"path",
                  "/tmp/\xc2\x9b"
                  "evil\nname"});
    }
    auto text = fx.file("2025-03-07");
    EXPECT_EQ(std::ranges::count(text, '\n'), 2) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find(" hello\\n" + forged + "\\r\\x1b[2J\\\\ context=ctx\\n" + forged + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" s{name=a\\tb\\x7f}: "), std::string::npos) << text;
    EXPECT_NE(text.find(" Skipped path=/tmp/\\xc2\\x9bevil\\nname\n"), std::string::npos) << text;
}

TEST(DebugSwitch, TheRunningModeNeverChanges) {
    TempDir home;
    test::ScopedEnv env("HOME", home.path().string());
    DEBUG_MODE = false;
    ASSERT_TRUE(set_debug_logging_command(true).has_value());
    EXPECT_EQ(read_text(home / ".config/pelmora/debug_logging"), "enabled");
    EXPECT_EQ(*is_debug_logging_enabled_command(), Json(false));
    // The stored switch is what the settings screen shows: it follows at once.
    EXPECT_EQ(*get_debug_logging_switch_command(), Json(true));
    ASSERT_TRUE(set_debug_logging_command(false).has_value());
    EXPECT_EQ(*get_debug_logging_switch_command(), Json(false));
    EXPECT_EQ(*is_debug_logging_enabled_command(), Json(false));

    // An unwritable location reports the documented prefix with the reason.
    test::write_text(home / ".config/pelmora-blocker", "");
    test::ScopedEnv env2("HOME", (home / ".config/pelmora-blocker").string());
    auto r = set_debug_logging_command(true);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().rfind("Failed to create config directory: ", 0), 0u) << r.error();
    // There the switch file cannot exist, so switching off has nothing to remove.
    auto off = set_debug_logging_command(false);
    EXPECT_TRUE(off.has_value()) << off.error();
}

}  // namespace
}  // namespace pelmora::logging
