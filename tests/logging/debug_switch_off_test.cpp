// Switching debug logging off removes the switch file and nothing else.
#include <gtest/gtest.h>

#include "logging/log_commands.hpp"
#include "support/fixtures.hpp"

namespace pelmora::logging {
namespace {

namespace fs = std::filesystem;

TEST(DebugSwitchOff, RemovesTheFileButNeverAFolderAtItsPath) {
    test::TempDir home;
    test::ScopedEnv env_home("HOME", home.path().string());
    test::ScopedEnv env_config("XDG_CONFIG_HOME", (home / "config").string());
    const fs::path switch_path = home / "config" / "pelmora" / "debug_logging";

    ASSERT_TRUE(set_debug_logging_command(true).has_value());
    ASSERT_TRUE(fs::is_regular_file(switch_path));
    ASSERT_TRUE(set_debug_logging_command(false).has_value());
    EXPECT_FALSE(fs::exists(switch_path));

    for (bool empty : {true, false}) {
        fs::create_directories(switch_path);
        if (!empty) test::write_text(switch_path / "kept", "x");
        auto off = set_debug_logging_command(false);
        ASSERT_FALSE(off.has_value()) << "a folder is not the switch file";
        EXPECT_EQ(off.error(), "Failed to disable debug logging: Is a directory (os error 21)");
        EXPECT_TRUE(fs::is_directory(switch_path)) << (empty ? "empty" : "holding a file");
        fs::remove_all(switch_path);
    }
}

}  // namespace
}  // namespace pelmora::logging
