#include <future>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/registry.hpp"
#include "app/scan_task.hpp"

namespace pelmora {
namespace {

// Runs one command through the handler with sync commands inline and waits
// for its answer.
Reply call(const std::string& name, const Json& args) {
    std::promise<Reply> p;
    auto f = p.get_future();
    bool handled = handle_command(name, args, CallContext{[](const std::string&, const Json&) {}},
                                  [&](Reply r) { p.set_value(std::move(r)); },
                                  [](std::function<void()> job) { job(); });
    EXPECT_TRUE(handled) << name;
    return f.get();
}

TEST(CommandTable, HasEveryCommandWithItsMode) {
    const std::map<std::string, CommandMode> expected = {
        {"format_size", CommandMode::Sync},
        {"is_dev_mode", CommandMode::Sync},
        {"delete_files", CommandMode::Sync},
        {"restore_from_trash", CommandMode::Sync},
        {"list_trash", CommandMode::Sync},
        {"list_volumes", CommandMode::Sync},
        {"log_frontend", CommandMode::Sync},
        {"get_log_path", CommandMode::Sync},
        {"get_disk_info", CommandMode::Sync},
        {"scan_directory", CommandMode::AsyncInTask},
        {"disk_usage", CommandMode::AsyncInTask},
        {"scan_junk_files", CommandMode::AsyncWrapper},
        {"open_log_folder", CommandMode::Sync},
        {"scan_large_files", CommandMode::AsyncWrapper},
        {"reveal_in_finder", CommandMode::Sync},
        {"read_image_base64", CommandMode::Sync},
        {"set_debug_logging", CommandMode::Sync},
        {"get_hardware_info", CommandMode::Sync},
        {"scan_duplicate_files", CommandMode::AsyncWrapper},
        {"analyze_home_directory", CommandMode::AsyncInTask},
        {"check_full_disk_access", CommandMode::Sync},
        {"scan_disk_for_explorer", CommandMode::AsyncInTask},
        {"request_full_disk_access", CommandMode::Sync},
        {"is_debug_logging_enabled", CommandMode::Sync},
        {"open_full_disk_access_preferences", CommandMode::Sync},
        {"cancel_scan", CommandMode::Sync},
        {"get_unreadable_folder", CommandMode::Sync},
        {"get_debug_logging_switch", CommandMode::Sync},
        {"clear_fingerprints", CommandMode::Sync},
        {"get_user_rules", CommandMode::Sync},
        {"set_user_rules", CommandMode::Sync},
        {"list_scan_history", CommandMode::Sync},
        {"clear_scan_history", CommandMode::Sync},
    };
    std::set<std::string> names;
    for (const auto& c : command_table()) names.insert(std::string(c.name));
    ASSERT_EQ(names.size(), expected.size());
    for (const auto& [name, mode] : expected) {
        const CommandSpec* spec = find_command(name);
        ASSERT_NE(spec, nullptr) << name;
        EXPECT_EQ(spec->mode, mode) << name;
    }
}

TEST(CommandTable, NamesAreMatchedByteForByte) {
    EXPECT_EQ(find_command("Format_size"), nullptr);
    EXPECT_EQ(find_command("format_size "), nullptr);
    bool handled = handle_command("no_such_command", Json::object(), {}, [](Reply) { FAIL(); },
                                  [](std::function<void()> job) { job(); });
    EXPECT_FALSE(handled);
}

struct DecodeCase {
    std::string command;
    Json args;
    std::string expected_error;  // empty: the call must decode
};

TEST(ArgumentDecoding, FailsBeforeTheBodyWithTheBridgeText) {
    const std::string big = "18446744073709551616";  // 2^64, arrives as a float
    const std::vector<DecodeCase> cases = {
        {"format_size", Json::object(),
         "invalid args `bytes` for command `format_size`: command format_size missing required key bytes"},
        {"format_size", Json{{"bytes", nullptr}},
         "invalid args `bytes` for command `format_size`: invalid type: null, expected u64"},
        {"format_size", Json{{"bytes", -1}},
         "invalid args `bytes` for command `format_size`: invalid value: integer `-1`, expected u64"},
        {"format_size", Json{{"bytes", "12"}},
         "invalid args `bytes` for command `format_size`: invalid type: string \"12\", expected u64"},
        {"format_size", Json{{"bytes", 1.5}},
         "invalid args `bytes` for command `format_size`: invalid type: floating point `1.5`, expected u64"},
        {"format_size", Json::parse("{\"bytes\": " + big + "}"),
         "invalid args `bytes` for command `format_size`: invalid type: floating point `1.8446744073709552e+19`, "
         "expected u64"},
        {"scan_directory", Json{{"path", "/nonexistent-x"}, {"depth", 4294967296ULL}},
         "invalid args `depth` for command `scan_directory`: invalid value: integer `4294967296`, expected u32"},
        {"scan_directory", Json{{"path", 5}, {"depth", 1}},
         "invalid args `path` for command `scan_directory`: invalid type: integer `5`, expected a string"},
        {"delete_files", Json{{"paths", Json::array({"/tmp/a", 3})}},
         "invalid args `paths` for command `delete_files`: invalid type: integer `3`, expected a string"},
        {"delete_files", Json{{"paths", "/tmp/a"}},
         "invalid args `paths` for command `delete_files`: invalid type: string \"/tmp/a\", expected a sequence"},
        {"set_debug_logging", Json{{"enabled", 1}},
         "invalid args `enabled` for command `set_debug_logging`: invalid type: integer `1`, expected a boolean"},
        {"scan_large_files", Json{{"minSizeMb", -5}},
         "invalid args `minSizeMb` for command `scan_large_files`: invalid value: integer `-5`, expected u64"},
        {"scan_disk_for_explorer", Json{{"minSizeMb", "1"}},
         "invalid args `minSizeMb` for command `scan_disk_for_explorer`: invalid type: string \"1\", expected f64"},
        {"scan_disk_for_explorer", Json{{"maxDepth", -1}},
         "invalid args `maxDepth` for command `scan_disk_for_explorer`: invalid value: integer `-1`, expected u32"},
        {"log_frontend", Json{{"level", "info"}},
         "invalid args `message` for command `log_frontend`: command log_frontend missing required key message"},
        // Decodes: the largest values and null optionals.
        {"format_size", Json{{"bytes", 18446744073709551615ULL}}, ""},
        {"log_frontend", Json{{"level", "info"}, {"message", "m"}, {"context", nullptr}}, ""},
    };
    for (const auto& c : cases) {
        Reply r = call(c.command, c.args);
        if (c.expected_error.empty()) {
            EXPECT_TRUE(r.has_value()) << c.command << " " << c.args.dump() << ": " << r.error();
        } else {
            ASSERT_FALSE(r.has_value()) << c.command << " " << c.args.dump();
            EXPECT_EQ(r.error(), c.expected_error);
        }
    }
}

TEST(ArgumentDecoding, SyncBodiesAnswerThroughTheTable) {
    auto r = call("format_size", Json{{"bytes", 1500}});
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(*r, Json("1.50 KB"));
    auto dev = call("is_dev_mode", Json::object());
    ASSERT_TRUE(dev.has_value());
    EXPECT_TRUE(dev->is_boolean());
}

TEST(ScanTask, AFailingScanAnswersTaskJoinErrorAndTheNextScanWorks) {
    int started = 0;
    Reply failed = scan_task("scan_junk_files", {}, [&] { ++started; },
                             []() -> Reply { throw std::runtime_error("disk vanished"); });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "Task join error: disk vanished");

    Reply ok = scan_task("scan_junk_files", {}, [&] { ++started; }, []() -> Reply { return Json{{"n", 1}}; });
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ((*ok)["n"], 1);
    EXPECT_EQ(started, 2);

    // The scan's own error string passes through unchanged.
    Reply own = scan_task("scan_junk_files", {}, [] {}, []() -> Reply { return fail("Could not find home directory"); });
    ASSERT_FALSE(own.has_value());
    EXPECT_EQ(own.error(), "Could not find home directory");
}

TEST(AsyncCommands, SeveralRunAtOnce) {
    // Two scan tasks whose bodies wait for each other finish only if they
    // really run concurrently.
    std::promise<void> a_started, b_started;
    auto a_f = a_started.get_future().share();
    auto b_f = b_started.get_future().share();
    auto fa = std::async(std::launch::async, [&] {
        return scan_task("a", {}, [] {}, [&]() -> Reply {
            a_started.set_value();
            b_f.wait();
            return Json(1);
        });
    });
    auto fb = std::async(std::launch::async, [&] {
        return scan_task("b", {}, [] {}, [&]() -> Reply {
            b_started.set_value();
            a_f.wait();
            return Json(2);
        });
    });
    EXPECT_EQ(*fa.get(), Json(1));
    EXPECT_EQ(*fb.get(), Json(2));
}

}  // namespace
}  // namespace pelmora
