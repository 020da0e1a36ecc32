#include "platform/xdg_dirs.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace pelmora::test {
namespace {

using platform::XdgBase;

TEST(XdgDirs, BaseFoldersFollowTheVariablesOnlyWhenAbsolute) {
    TempDir home;
    ScopedEnv h("HOME", home.path().string());
    struct Case {
        XdgBase base;
        const char* variable;
        const char* fallback;
    };
    const Case cases[] = {{XdgBase::Cache, "XDG_CACHE_HOME", ".cache"},
                          {XdgBase::Data, "XDG_DATA_HOME", ".local/share"},
                          {XdgBase::Config, "XDG_CONFIG_HOME", ".config"},
                          {XdgBase::State, "XDG_STATE_HOME", ".local/state"}};
    for (const Case& c : cases) {
        for (std::optional<std::string> unusable :
             {std::optional<std::string>(), std::optional<std::string>(""),
              std::optional<std::string>("relative/dir")}) {
            ScopedEnv v(c.variable, unusable);
            EXPECT_EQ(platform::xdg_base_dir(c.base), home.path() / c.fallback) << c.variable;
        }
        ScopedEnv v(c.variable, "/elsewhere/" + std::string(c.fallback));
        EXPECT_EQ(platform::xdg_base_dir(c.base), fs::path("/elsewhere") / c.fallback) << c.variable;
    }
}

TEST(XdgDirs, UserDirsFileIsReadLikeTheDesktopReadsIt) {
    const fs::path home = "/home/ann";
    auto dirs = platform::parse_user_dirs(
        "# written by xdg-user-dirs-update\n"
        "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
        "XDG_MUSIC_DIR=\"/data/music\"\n"
        "  XDG_PICTURES_DIR = \"$HOME/My \\\"Pics\\\"\"  \n"
        "XDG_DESKTOP_DIR=\"$HOME/\"\n"         // the home itself: switched off
        "XDG_TEMPLATES_DIR=\"$HOMEWORK/t\"\n"  // not the home variable
        "XDG_DOWNLOAD_DIR=Downloads\n"         // unquoted
        "XDG_PUBLICSHARE_DIR=\"relative\"\n"
        "XDG_DOCUMENTS_DIR=\"/home/ann\"\n"
        "OTHER=\"$HOME/x\"\n",
        home);
    ASSERT_EQ(dirs.size(), 3u);
    EXPECT_EQ(dirs[0].key, "VIDEOS");
    EXPECT_EQ(dirs[0].path, home / "Filme");
    EXPECT_EQ(dirs[1].key, "MUSIC");
    EXPECT_EQ(dirs[1].path, fs::path("/data/music"));
    EXPECT_EQ(dirs[2].key, "PICTURES");
    EXPECT_EQ(dirs[2].path, home / "My \"Pics\"");
}

TEST(XdgDirs, UserFolderComesFromTheConfigFolderElseTheEnglishName) {
    TempDir home;
    ScopedEnv h("HOME", home.path().string());
    ScopedEnv c("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(platform::xdg_user_dir("VIDEOS", "Videos"), home.path() / "Videos");

    write_text(home / ".config/user-dirs.dirs",
               "XDG_VIDEOS_DIR=\"$HOME/Filme\"\nXDG_VIDEOS_DIR=\"$HOME/Clips\"\n");
    EXPECT_EQ(platform::xdg_user_dir("VIDEOS", "Videos"), home.path() / "Clips");
    EXPECT_EQ(platform::xdg_user_dir("MUSIC", "Music"), home.path() / "Music");

    TempDir config;
    ScopedEnv moved("XDG_CONFIG_HOME", config.path().string());
    write_text(config / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Vids\"\n");
    EXPECT_EQ(platform::xdg_user_dir("VIDEOS", "Videos"), home.path() / "Vids");
}

}  // namespace
}  // namespace pelmora::test
