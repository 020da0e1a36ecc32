/*
 * Checks how base folders and user folders are resolved from environment variables and from the
 * user-dirs file, using ScopedEnv to set or clear a variable for one check and TempDir for a
 * throwaway home. The first tests pin the plain rules: a base variable counts only when it is
 * absolute, and the user-dirs file is parsed line by line, with $HOME expanded. The last two pin
 * which cache values are refused as able to hold other files, and check that refused_xdg_bases
 * reports each refusal together with the folder used instead.
 */
#include "platform/xdg_dirs.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace pelmora::test {
namespace {

using platform::XdgBase;

// Each case pairs a base with its variable and with the path under HOME that must be used whenever
// the variable gives nothing usable.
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
        // No value, an empty value and a relative value must all give the same fallback; for
        // example XDG_CACHE_HOME="relative/dir" still yields HOME/.cache.
        for (std::optional<std::string> unusable :
             {std::optional<std::string>(), std::optional<std::string>(""),
              std::optional<std::string>("relative/dir")}) {
            ScopedEnv v(c.variable, unusable);
            EXPECT_EQ(platform::xdg_base_dir(c.base), home.path() / c.fallback) << c.variable;
        }
        // An absolute value is used as given, not joined to HOME: for the cache this is
        // /elsewhere/.cache.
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
    // Only three lines survive. Kept are a quoted $HOME path, a quoted absolute path, and a line
    // with spaces around "=" and escaped quotes. Dropped are a value that is the home itself,
    // $HOMEWORK (only an exact $HOME is expanded), an unquoted value, a relative value, a literal
    // path equal to the home and a key not of the XDG_..._DIR form. The results keep the order of
    // the file.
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
    // There is no user-dirs file yet, so the English name under HOME is used.
    EXPECT_EQ(platform::xdg_user_dir("VIDEOS", "Videos"), home.path() / "Videos");

    write_text(home / ".config/user-dirs.dirs",
               "XDG_VIDEOS_DIR=\"$HOME/Filme\"\nXDG_VIDEOS_DIR=\"$HOME/Clips\"\n");
    // The key appears twice and the later line wins: Clips, not Filme.
    EXPECT_EQ(platform::xdg_user_dir("VIDEOS", "Videos"), home.path() / "Clips");
    // A key that is absent from the file still falls back to its English name.
    EXPECT_EQ(platform::xdg_user_dir("MUSIC", "Music"), home.path() / "Music");

    TempDir config;
    ScopedEnv moved("XDG_CONFIG_HOME", config.path().string());
    write_text(config / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Vids\"\n");
    // Once XDG_CONFIG_HOME is set, the file is read from there rather than from HOME/.config,
    // which still says Clips; $HOME in it still expands to HOME.
    EXPECT_EQ(platform::xdg_user_dir("VIDEOS", "Videos"), home.path() / "Vids");
}

// A cache base is listed wholesale as safe junk: a value that is or holds
// the user's files, another base or a shared folder is not used.
TEST(XdgDirs, ABaseThatCouldHoldOtherFilesFallsBackToTheDefault) {
    TempDir root;
    const fs::path home = root / "home/ann";
    // Documents/cache exists so that a cache inside a user folder, as opposed to the user folder
    // itself, can be shown to be kept.
    fs::create_directories(home / "Documents/cache");
    write_text(home / ".config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    // The link names the home by another path; refusing it shows that values are compared after
    // resolving links.
    fs::create_directory_symlink(home, root / "link-to-home");
    ScopedEnv h("HOME", home.string());
    // The data base is set so that a cache value equal to it counts as shared with another base.
    ScopedEnv data("XDG_DATA_HOME", (root / "data").string());
    struct Case {
        std::string value;
        bool kept;
    };
    // Refused values are the home, its parents and a link to it, user folders both standard
    // (Pictures) and configured (Tunes), other bases' defaults and values, shared temporary
    // folders and "/". Kept values only lie inside such places, for example /var/tmp/ann-cache
    // under the refused /var/tmp.
    const Case cases[] = {
        {home.string(), false},
        {home.string() + "/", false},
        {(root / "home").string(), false},
        {root.path().string(), false},
        {(root / "link-to-home").string(), false},
        {(home / "Documents").string(), false},
        {(home / "Pictures").string(), false},
        {(home / "Tunes").string(), false},
        {(home / ".local").string(), false},
        {(home / ".config").string(), false},
        {(root / "data").string(), false},
        {"/tmp", false},
        {"/var/tmp", false},
        {"/dev/shm", false},
        {"/run", false},
        {"/", false},
        {(home / ".cache-elsewhere").string(), true},
        {(home / "Documents/cache").string(), true},
        {(root / "data-cache").string(), true},
        {"/var/tmp/ann-cache", true},
    };
    for (const Case& c : cases) {
        ScopedEnv v("XDG_CACHE_HOME", c.value);
        // A refused value gives the default HOME/.cache.
        const fs::path expected = c.kept ? fs::path(c.value) : home / ".cache";
        EXPECT_EQ(platform::xdg_base_dir(XdgBase::Cache), expected) << c.value;
        // A value shared with another base's leaves that one unused as well.
        auto refused = platform::refused_xdg_bases();
        // Only the cache's refusals are checked, because a value shared with the data base also
        // refuses that base.
        std::erase_if(refused, [](const auto& r) { return r.variable != "XDG_CACHE_HOME"; });
        if (c.kept) {
            EXPECT_TRUE(refused.empty()) << c.value << ": " << (refused.empty() ? "" : refused[0].reason);
            continue;
        }
        // Each refused value gives exactly one record, naming the variable, its raw value, the
        // folder used instead and a non-empty reason.
        ASSERT_EQ(refused.size(), 1u) << c.value;
        EXPECT_EQ(refused[0].variable, "XDG_CACHE_HOME");
        EXPECT_EQ(refused[0].value, fs::path(c.value));
        EXPECT_EQ(refused[0].used, home / ".cache");
        EXPECT_FALSE(refused[0].reason.empty());
    }
}

// Naming a base's own default is no fault, even where another base lies
// inside it.
TEST(XdgDirs, ABaseSetToItsOwnDefaultIsKept) {
    TempDir home;
    ScopedEnv h("HOME", home.path().string());
    ScopedEnv config("XDG_CONFIG_HOME", (home / ".config").string());
    ScopedEnv cache("XDG_CACHE_HOME", (home / ".config/cache").string());
    EXPECT_EQ(platform::xdg_base_dir(XdgBase::Config), home / ".config");
    EXPECT_EQ(platform::xdg_base_dir(XdgBase::Cache), home / ".config/cache");
    // Nothing is refused for any variable, not only for the cache.
    EXPECT_TRUE(platform::refused_xdg_bases().empty());
}

}  // namespace
}  // namespace pelmora::test
