// Where the program keeps its log and its debug switch: the XDG state and
// config folders, and the folders recognised as the log's own.
#include "logging/paths.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace pelmora::logging {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(LogPaths, FollowTheXdgStateAndConfigFolders) {
    TempDir home;
    ScopedEnv h("HOME", home.path().string());
    {
        ScopedEnv state("XDG_STATE_HOME", std::nullopt);
        ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(log_dir(), home / ".local/state/pelmora/logs");
        EXPECT_EQ(get_debug_config_path(), home / ".config/pelmora/debug_logging");
    }
    ScopedEnv state("XDG_STATE_HOME", (home / "st").string());
    ScopedEnv config("XDG_CONFIG_HOME", (home / "cfg").string());
    EXPECT_EQ(log_dir(), home / "st/pelmora/logs");
    EXPECT_EQ(get_debug_config_path(), home / "cfg/pelmora/debug_logging");
    EXPECT_FALSE(should_enable_debug_logging());
    test::write_text(home / "cfg/pelmora/debug_logging", "");
    EXPECT_TRUE(should_enable_debug_logging());
}

TEST(LogPaths, LogFoldersAreTheCurrentOneAndTheMacOne) {
    TempDir home;
    ScopedEnv h("HOME", home.path().string());
    ScopedEnv state("XDG_STATE_HOME", std::nullopt);
    const std::string base = home.path().string();
    const std::pair<std::string, bool> cases[] = {
        {base + "/.local/state/pelmora/logs", true},
        {base + "/.local/state/pelmora/logs/", true},
        {base + "//.local/state/./pelmora/x/../logs", true},
        {base + "/Library/Logs/Pelmora", true},
        {"/Volumes/Backup/Users/ann/Library/Logs/Pelmora/", true},
        {base + "/.local/state/pelmora", false},
        {base + "/.local/state/pelmora/logs/pelmora.log.2024-01-01", false},
        {base + "/Library/Logs", false},
        {base + "/Library/Logs/Pelmora/old", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(is_log_folder(path), expected) << path;
}

}  // namespace
}  // namespace pelmora::logging
