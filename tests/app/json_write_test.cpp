// Answers written on several threads read exactly as Json::dump writes them,
// whatever they hold.
#include "base/json_write.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pelmora {
namespace {

struct Item {
    std::string name;
    uint64_t size = 0;
};

void to_json(Json& j, const Item& item) {
    j = Json{{"name", item.name}, {"size", item.size}};
}

// Many records with awkward text: quotes, control characters, non-ASCII,
// bytes that are not UTF-8.
Json many(size_t n) {
    Json list = Json::array();
    for (size_t i = 0; i < n; ++i) {
        list.push_back(Json{{"path", "/home/u/\"q\"\\\t\x01 é 日本 " + std::to_string(i) + "\xff\xfe"},
                            {"size", i * 1'000'003},
                            {"ratio", 0.5 + static_cast<double>(i)},
                            {"tags", Json::array({i % 2 == 0, nullptr})},
                            {"nested", Json{{"deeper", Json::array({Json::object(), Json::array()})}}}});
    }
    return list;
}

TEST(JsonWrite, TextEqualsDumpForSmallAndLongLists) {
    const Json cases[] = {
        Json(nullptr),
        Json("plain \xc3"),
        Json::array(),
        Json::object(),
        many(3),
        many(kParallelJsonItems - 1),
        many(kParallelJsonItems),
        many(3 * kParallelJsonItems + 5),
        Json{{"groups", many(1000)}, {"total \"groups\"", 1000}, {"empty", Json::array()}},
        Json::array({many(kParallelJsonItems + 1), Json{{"inner", many(kParallelJsonItems + 2)}}}),
        // Text on the edges of what is copied as it stands, and every kind of value.
        Json::array({"", "plain/path name.txt", "\x7f", "\U0001F4C4 icon", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80",
                     "\xC0\xAF overlong", "\xE0\x80\x80", "\xF0\x80\x80\x80", "\xED\xA0\x80 surrogate", "\xED\x9F\xBF",
                     "\x80 lone", "cut \xE6\x97", "\xF5\x80", "tab\tquote\"back\\slash", std::string("nul\0in", 6)}),
        Json{{"key \"quoted\" \xff", -42}, {"max", UINT64_MAX}, {"min", INT64_MIN}, {"zero", 0}, {"ratio", 0.1},
             {"negative zero", -0.0}, {"yes", true}, {"no", false}, {"nothing", nullptr}},
    };
    for (const Json& value : cases) {
        for (bool ascii : {false, true}) {
            SCOPED_TRACE(value.dump(-1, ' ', true, Json::error_handler_t::replace).substr(0, 80));
            EXPECT_EQ(json_text(value, ascii), value.dump(-1, ' ', ascii, Json::error_handler_t::replace));
        }
    }
}

TEST(JsonWrite, ArrayOfRecordsEqualsTheOneByOneConversion) {
    for (size_t n : {size_t{0}, size_t{5}, kParallelJsonItems, 2 * kParallelJsonItems + 1}) {
        SCOPED_TRACE(n);
        std::vector<Item> items;
        for (size_t i = 0; i < n; ++i) items.push_back({"item " + std::to_string(i), i * 7});
        const Json expected(items);
        EXPECT_EQ(json_array_of(items), expected);
        EXPECT_EQ(items.size(), n) << "converting a kept list leaves it whole";
        // Handed over, the items are moved in: the same JSON all the same.
        EXPECT_EQ(json_array_of(std::move(items)), expected);
    }
}

TEST(JsonWrite, AddingAMemberMovesWhatTheObjectHolds) {
    Json answer = Json::object();
    answer["groups"] = many(1000);
    const Json* first_group = &answer["groups"][0];
    auto& members = answer.get_ref<Json::object_t&>();
    members.shrink_to_fit();
    ASSERT_EQ(members.size(), members.capacity()) << "full, so the next member grows it";
    set_member(answer, "total", 3);
    EXPECT_EQ(&answer["groups"][0], first_group) << "the answer was copied to make room";
    set_member(answer, "count", 1000);
    set_member(answer, "total", 4);
    std::vector<std::string> keys;
    for (const auto& [key, value] : answer.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"groups", "total", "count"}));
    EXPECT_EQ(answer["total"], 4);
    EXPECT_EQ(answer["groups"], many(1000));

    Json nothing;
    set_member(nothing, "made", true);
    EXPECT_EQ(nothing, (Json{{"made", true}}));
}

}  // namespace
}  // namespace pelmora
