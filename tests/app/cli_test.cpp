#include <regex>

#include <gtest/gtest.h>

#include "logging/record_line.hpp"
#include "support/fixtures.hpp"

namespace pelmora::test {
namespace {

std::string today() { return logging::utc_date(std::chrono::system_clock::now()); }

TEST(Cli, AnswersOnStdoutErrorsOnStderrWithExitCodes) {
    TempDir home;
    std::map<std::string, std::optional<std::string>> env{{"HOME", home.path().string()}, {"NO_COLOR", "1"}};

    auto ok = run_pelmora({"call", "format_size", R"({"bytes": 1500})"}, env);
    EXPECT_EQ(ok.exit_code, 0);
    EXPECT_EQ(ok.out, "\"1.50 KB\"\n");  // stdout carries only the answer

    auto bad = run_pelmora({"call", "format_size", R"({"bytes": -1})"}, env);
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("invalid args `bytes` for command `format_size`: "), std::string::npos);

    auto unknown = run_pelmora({"call", "no_such_command"}, env);
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_NE(unknown.err.find("command no_such_command not found"), std::string::npos);

    auto malformed = run_pelmora({"call", "format_size", "{bytes"}, env);
    EXPECT_EQ(malformed.exit_code, 2);

    // Deep nesting used to crash the process while the arguments were copied.
    std::string deep = R"({"paths": )" + std::string(60000, '[') + std::string(60000, ']') + "}";
    auto nested = run_pelmora({"call", "delete_files", deep}, env);
    EXPECT_EQ(nested.exit_code, 2);
    EXPECT_NE(nested.err.find("invalid JSON arguments (JSON nested deeper than 64 levels)"), std::string::npos)
        << nested.err;
}

TEST(Cli, DebugSwitchTakesEffectAtTheNextLaunch) {
    TempDir home;
    // The XDG folders as a desktop session may set them.
    std::map<std::string, std::optional<std::string>> env{{"HOME", home.path().string()},
                                                          {"NO_COLOR", "1"},
                                                          {"XDG_STATE_HOME", (home / "state").string()},
                                                          {"XDG_CONFIG_HOME", (home / "config").string()}};
    auto logs = home / "state/pelmora/logs";

    auto first = run_pelmora({"call", "set_debug_logging", R"({"enabled": true})"}, env);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(read_text(home / "config/pelmora/debug_logging"), "enabled");
    auto normal_log = read_text(logs / ("pelmora.log." + today()));
    EXPECT_NE(normal_log.find("Debug logging enabled - will take effect on next launch"), std::string::npos);
    EXPECT_NE(normal_log.find("Pelmora logging initialized"), std::string::npos);
    EXPECT_EQ(normal_log.find(" DEBUG "), std::string::npos);

    auto second = run_pelmora({"call", "is_debug_logging_enabled"}, env);
    EXPECT_EQ(second.out, "true\n");
    auto debug_log = read_text(logs / ("pelmora-debug.log." + today()));
    EXPECT_NE(debug_log.find("Pelmora DEBUG logging initialized - file paths will be logged"), std::string::npos);
    EXPECT_NE(debug_log.find("debug_logging=true"), std::string::npos);

    auto off = run_pelmora({"call", "set_debug_logging", R"({"enabled": false})"}, env);
    ASSERT_EQ(off.exit_code, 0);
    EXPECT_FALSE(fs::exists(home / "config/pelmora/debug_logging"));
    // Switching off again, with no file, is no error.
    EXPECT_EQ(run_pelmora({"call", "set_debug_logging", R"({"enabled": false})"}, env).exit_code, 0);
    EXPECT_EQ(run_pelmora({"call", "is_debug_logging_enabled"}, env).out, "false\n");
}

TEST(Cli, StartupRecordsOpenEachLaunchInOrder) {
    TempDir home;
    std::map<std::string, std::optional<std::string>> env{
        {"HOME", home.path().string()}, {"NO_COLOR", "1"}, {"XDG_STATE_HOME", std::nullopt}};
    const auto logs = home / ".local/state/pelmora/logs";
    auto first = run_pelmora({"call", "get_log_path"}, env);
    ASSERT_EQ(first.exit_code, 0);
    EXPECT_EQ(first.out, "\"" + logs.string() + "\"\n");
    ASSERT_EQ(run_pelmora({"call", "get_log_path"}, env).exit_code, 0);
    EXPECT_FALSE(fs::exists(home / "Library"));  // nothing in a macOS place on Linux
    auto text = read_text(logs / ("pelmora.log." + today()));
    std::regex init_then_start(
        R"(INFO ThreadId\(\d{2,}\) pelmora_lib::logging: src/logging/\S+:\d+: Pelmora logging initialized log_dir=\S+\n)"
        R"(\S+ +INFO ThreadId\(\d{2,}\) pelmora_lib: src/app/startup\.cpp:\d+: Pelmora application starting )"
        R"(version=1\.1\.0 os=\S+ os_version=\S+ debug_logging=false\n)");
    auto begin = std::sregex_iterator(text.begin(), text.end(), init_then_start);
    EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 2) << text;  // appended across launches
}

}  // namespace
}  // namespace pelmora::test
