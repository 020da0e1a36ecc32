// Which of several names of user folders a scan walks: each folder once,
// under its own name rather than through a link.
#include "overview/user_folders.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace pelmora::overview {
namespace {

using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;

TEST(UserFolders, EachFolderOnceUnderItsOwnName) {
    TempDir tmp;
    fs::create_directories(tmp / "a");
    fs::create_directories(tmp / "b");
    fs::create_directories(tmp / "c");
    test::write_text(tmp / "f", "x");
    fs::create_directory_symlink(tmp / "a", tmp / "to_a");
    fs::create_directory_symlink(tmp / "b", tmp / "to_b");
    fs::create_directory_symlink(tmp / "c", tmp / "to_c");
    fs::create_directory_symlink(tmp / "c", tmp / "to_c_again");
    fs::create_directory_symlink(tmp / "gone", tmp / "dangling");

    struct Case {
        std::vector<std::string> names;
        std::vector<size_t> kept;
    } cases[] = {
        {{"to_a", "b", "gone", "a", "a/.", "to_b", "f", "dangling"}, {1, 3, 6}},
        {{"a", "a", "to_a"}, {0}},
        {{"to_c", "to_c_again"}, {0}},  // only links: the first
        {{"b//", "b"}, {0}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> paths;
        for (const auto& n : c.names) paths.push_back((tmp / n).string());
        EXPECT_EQ(distinct_folders(paths), c.kept) << ::testing::PrintToString(c.names);
    }
}

TEST(UserFolders, PlacesAreTheMacNameThenTheDesktopsFolder) {
    TempDir home;
    ScopedEnv h("HOME", home.path().string());
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    const std::string base = home.path().string();
    EXPECT_EQ(user_folder_places(base, kVideosFolder),
              (std::array<std::string, 2>{base + "/Movies", base + "/Videos"}));
    test::write_text(home / ".config/user-dirs.dirs", "XDG_VIDEOS_DIR=\"/srv/Filme\"\n");
    EXPECT_EQ(user_folder_places(base, kVideosFolder),
              (std::array<std::string, 2>{base + "/Movies", "/srv/Filme"}));
    EXPECT_EQ(user_folder_places(base, kMusicFolder),
              (std::array<std::string, 2>{base + "/Music", base + "/Music"}));
}

}  // namespace
}  // namespace pelmora::overview
