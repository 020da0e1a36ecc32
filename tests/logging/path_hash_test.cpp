#include <regex>

#include <gtest/gtest.h>

#include "logging/path_hash.hpp"

namespace pelmora::logging {
namespace {

TEST(PathHash, KnownValueAndInvalidUtf8) {
    EXPECT_EQ(hash_path("abc"), "path:ba7816bf");
    // Invalid bytes are replaced before hashing, so they hash like U+FFFD.
    EXPECT_EQ(hash_path(std::string("a\xff")), hash_path(std::string("a\xEF\xBF\xBD")));
}

TEST(PathHash, ListSummaries) {
    EXPECT_EQ(hash_paths({}), "[]");
    EXPECT_EQ(hash_paths({"abc", "/x"}), "[path:ba7816bf, " + hash_path("/x") + "]");

    std::vector<std::string> six(6, "abc"), twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back("/p" + std::to_string(i));
    std::string s6 = hash_paths(six);
    EXPECT_TRUE(s6.ends_with(", ... and 1 more]")) << s6;
    std::string s12 = hash_paths(twelve);
    std::regex shape(R"(^\[(path:[0-9a-f]{8}, ){5}\.\.\. and 7 more\]$)");
    EXPECT_TRUE(std::regex_match(s12, shape)) << s12;
    EXPECT_EQ(s12.find(hash_path("/p5")), std::string::npos);
}

}  // namespace
}  // namespace pelmora::logging
