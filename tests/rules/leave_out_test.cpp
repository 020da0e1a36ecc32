// Which paths the user's rules cover: globs on one component, folders by
// whole components, and the checks that keep a rule from excluding everything.
#include "platform/leave_out.hpp"

#include <gtest/gtest.h>

#include "platform/name_glob.hpp"
#include "rules/rule_checks.hpp"

namespace pelmora {
namespace {

// The whole name must match, case-sensitively, with "?" taking one character even when it is
// multi-byte, as "é" is. "!" or "^" negates a class, "]" first in a class is literal, an unclosed
// "[" matches itself, and "*" matches an empty name.
TEST(RulesGlob, MatchesOneComponent) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.iso", "ubuntu.iso", true},
        {"*.iso", "ubuntu.iso.part", false},
        {"*.iso", ".iso", true},
        {".venv", ".venv", true},
        {".venv", "my.venv", false},
        {"Steam", "SteamLibrary", false},
        {"Steam", "steam", false},
        {"?at", "cat", true},
        {"?at", "at", false},
        {"?.txt", "é.txt", true},
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"[!a-c]x", "dx", true},
        {"[^a-c]x", "ax", false},
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"*cache*", "thumbnails-cache-v2", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"[]]", "]", true},
        {"*", "", true},
        {"[ab", "[ab", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::glob_matches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

TEST(RulesGlob, SyntaxProblemsAreNamed) {
    EXPECT_EQ(platform::glob_problem("*.iso"), "");
    EXPECT_EQ(platform::glob_problem("[a-z]?\\*"), "");
    // Empty, containing "/", with an unclosed "[" or with a trailing backslash: each gets a
    // message, even though glob_matches reads "[ab" literally.
    for (const char* bad : {"", "a/b", "[ab", "x\\"}) EXPECT_NE(platform::glob_problem(bad), "") << bad;
}

TEST(RulesLeaveOut, PatternsMatchComponentsAndFoldersWholeComponents) {
    UserRules rules;
    rules.excluded_folders = {"/h/Projects/archive"};
    rules.excluded_patterns = {"Steam", "*.iso"};
    rules.reference_folders = {"/h/Pictures"};
    struct Case {
        const char* path;
        bool left_out;
    };
    // Folders match whole components, so archive2 is outside archive, and a trailing slash makes
    // no difference. A pattern matches any single component, so everything below a match is
    // covered, such as disc.iso/inner, but never a longer name such as SteamLibrary.
    const Case cases[] = {
        {"/h/Projects/archive", true},
        {"/h/Projects/archive/", true},
        {"/h/Projects/archive/a/b", true},
        {"/h/Projects/archive2/a", false},
        {"/h/Projects", false},
        {"/h/games/Steam/common/x", true},
        {"/h/games/SteamLibrary/x", false},
        {"/h/Steam.bak", false},
        {"/h/Downloads/disc.iso", true},
        {"/h/Downloads/disc.iso/inner", true},
        {"/h/Downloads/disc.iso.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::leaves_out_path(rules, c.path), c.left_out) << c.path;
    EXPECT_TRUE(platform::in_reference_folder(rules, "/h/Pictures/2024/a.jpg"));
    // Reference folders match by components too, so Pictures2 is not inside Pictures.
    EXPECT_FALSE(platform::in_reference_folder(rules, "/h/Pictures2/a.jpg"));
    EXPECT_EQ(platform::excluded_folder_within(rules, "/h/Projects"), "/h/Projects/archive");
    // This finds an excluded folder inside the given path; /h/Project is only a text prefix of
    // /h/Projects, so it finds nothing.
    EXPECT_EQ(platform::excluded_folder_within(rules, "/h/Project"), "");
}

TEST(RulesChecks, RefusesRulesThatLeaveNothingAndNormalisesFolders) {
    const std::optional<std::string> home = "/home/ann";
    struct Case {
        UserRules given;
        const char* error;  // start of the error, or null when accepted
    };
    // A pattern is refused when it matches a component of the home path, so "h*" is caught by
    // "home". /home/annex only shares text with the home, so it is accepted. Errors are compared
    // by their start only.
    const Case cases[] = {
        {{{"relative/x"}, {}, {}}, "Excluded folder must be an absolute path: relative/x"},
        {{{"/"}, {}, {}}, "Cannot exclude the root folder /"},
        {{{"/home/ann/"}, {}, {}}, "Cannot exclude your home folder /home/ann"},
        {{{"/home"}, {}, {}}, "Cannot exclude /home: it holds your home folder"},
        {{{}, {"h*"}, {}}, "Invalid pattern \"h*\": it matches \"home\""},
        {{{}, {"*"}, {}}, "Invalid pattern \"*\""},
        {{{}, {"[x"}, {}}, "Invalid pattern \"[x\": a \"[\" is not closed"},
        {{{}, {"a/b"}, {}}, "Invalid pattern \"a/b\""},
        {{{}, {}, {"Pictures"}}, "Reference folder must be an absolute path: Pictures"},
        {{{"/home/ann/Projects/archive"}, {"*.iso", ".venv"}, {"/home/ann/Pictures"}}, nullptr},
        {{{"/home/annex"}, {}, {}}, nullptr},
    };
    for (const Case& c : cases) {
        auto checked = rules::checked_rules(c.given, home);
        if (c.error) {
            ASSERT_FALSE(checked) << c.error;
            EXPECT_TRUE(checked.error().starts_with(c.error)) << checked.error();
        } else {
            EXPECT_TRUE(checked) << checked.error();
        }
    }
    auto normal = rules::checked_rules({{"/a/b/../c/", "/a/c", "/a//d"}, {"x", "x"}, {}}, home);
    ASSERT_TRUE(normal);
    // Each folder is normalised ("..", repeated and trailing slashes), then duplicates are dropped
    // keeping the first: /a/b/../c/ and /a/c both become /a/c.
    EXPECT_EQ(normal->excluded_folders, (std::vector<std::string>{"/a/c", "/a/d"}));
    // Repeated patterns are also reduced to one.
    EXPECT_EQ(normal->excluded_patterns, std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace pelmora
