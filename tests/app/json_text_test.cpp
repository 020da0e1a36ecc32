#include <string>

#include <gtest/gtest.h>

#include "base/json_text.hpp"

namespace pelmora {
namespace {

std::string nested(size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

TEST(OutsideJson, NestingIsCountedOutsideStringsOnly) {
    struct Case {
        std::string text;
        size_t depth;
    };
    const Case cases[] = {
        {"1", 0},
        {R"({"a": [1, {"b": []}]})", 4},
        {R"(["[[[[", "\"[[[", "\\"])", 1},  // brackets in strings, escaped quotes, a trailing backslash
        {R"({"x": "}}}}"})", 1},
        {"]]]][[", 2},  // stray closers never make the count negative
    };
    for (const Case& c : cases) EXPECT_EQ(json_nesting_depth(c.text), c.depth) << c.text;
}

TEST(OutsideJson, DeepNestingIsRefusedBeforeParsingAndMalformedTextIsNamed) {
    auto at_limit = parse_outside_json(nested(kMaxJsonDepth));
    ASSERT_TRUE(at_limit.has_value());
    EXPECT_TRUE(at_limit->is_array());

    for (const std::string& text : {nested(kMaxJsonDepth + 1), nested(60000), nested(200000, '{', '}')}) {
        auto refused = parse_outside_json(text);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), "JSON nested deeper than 64 levels");
    }
    // Unbalanced openers alone are as deep as balanced ones.
    EXPECT_FALSE(parse_outside_json(std::string(100000, '[')).has_value());

    using namespace std::string_view_literals;
    for (std::string_view cut : {"{\"paths\":[\"/a\"]}\0{\"x\":"sv, "0\0[[["sv}) {
        auto refused = parse_outside_json(cut);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), "malformed JSON");
    }

    auto malformed = parse_outside_json("{\"paths\": [");
    ASSERT_FALSE(malformed.has_value());
    EXPECT_EQ(malformed.error(), "malformed JSON");
}

}  // namespace
}  // namespace pelmora
