#include <gtest/gtest.h>

#include "disk_explorer/folder_color.hpp"
#include "disk_explorer/format_number.hpp"
#include "disk_explorer/path_text.hpp"

namespace pelmora::disk_explorer {
namespace {

TEST(FormatNumber, GroupsDigitsByThree) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"},        {999, "999"},           {1000, "1,000"},
        {1234, "1,234"}, {1234567, "1,234,567"}, {18446744073709551615ull, "18,446,744,073,709,551,615"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(format_number(n), text) << n;
}

TEST(FolderColor, FirstMatchingRuleWins) {
    const std::pair<const char*, const char*> cases[] = {
        {"/Applications/Tool", "#5B7FBF"},
        {"/Users/a/Documents/x", "#4A9A7C"},
        {"/Users/a/DOWNLOADS", "#C97B3A"},
        {"/Users/a/Desktop", "#8B7BB8"},
        {"/Users/a/Pictures", "#B86B8A"},
        {"/home/a/Photos Library", "#B86B8A"},
        {"/home/a/Videos", "#B85C5C"},
        {"/Users/a/Movies", "#B85C5C"},
        {"/Users/a/Music", "#5A9EA8"},
        {"/Users/a/Library/Mail", "#7A7DB8"},
        {"/home/a/.config", "#6B7280"},
        {"/var/cache/apt", "#6B7280"},
        {"/Users/a/Developer", "#D97B4A"},
        {"/opt/Xcode", "#D97B4A"},
        {"/usr/share", "#525A6B"},
        // An earlier rule beats a later one anywhere in the path.
        {"/Users/a/.hidden/Documents", "#4A9A7C"},
        {"/Users/a/Library/Caches/Music", "#5A9EA8"},
        // Paths are lower-cased before matching, non-ASCII letters included.
        {"/HOME/A/ÉCOLE/DOCUMENTS", "#4A9A7C"},
        {"documents", "#525A6B"},
    };
    for (const auto& [path, color] : cases) EXPECT_EQ(get_folder_color(path), color) << path;
}

TEST(PathText, LastComponentAndJoin) {
    EXPECT_EQ(last_component("/a/b"), "b");
    EXPECT_EQ(last_component("/a/b/"), "b");
    EXPECT_EQ(last_component("/a/b/."), "b");
    EXPECT_EQ(last_component("/"), std::nullopt);
    EXPECT_EQ(last_component("/a/.."), std::nullopt);
    EXPECT_EQ(last_component(""), std::nullopt);
    EXPECT_EQ(join_path("/", "a"), "/a");
    EXPECT_EQ(join_path("/x/", "a"), "/x/a");
    EXPECT_EQ(join_path("/x", "a"), "/x/a");
}

}  // namespace
}  // namespace pelmora::disk_explorer
