#include "junk/docker_size.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "junk/tool_text.hpp"

namespace pelmora::junk {
namespace {

TEST(ParseDockerSize, ReadsDockersHumanSizes) {
    struct Case {
        std::string text;
        uint64_t bytes;
    };
    const Case cases[] = {
        {"1.5GB", 1'610'612'736},
        {"850MB", 850ull * 1024 * 1024},
        {"12.3kB", 12'595},  // lower-case k still counts 1024
        {"1.09kB", 1'116},
        {"512B", 512},
        {"1 GB", 1'073'741'824},
        {"2.1TB", static_cast<uint64_t>(2.1 * 1099511627776.0)},
        {"5KiB", 5},  // three-letter units are plain bytes
        {"  3MB\t", 3ull * 1024 * 1024},
        {".5KB", 512},
        {"2.KB", 2048},
        {"42", 42},
        {"7 mb", 7ull * 1024 * 1024},
        {"0B", 0},
        {"", 0},
        {"   ", 0},
        {"GB", 0},
        {"1.2.3GB", 0},
        {".", 0},
        {"-1GB", 0},
        {"N/A", 0},
        {"1e3KB", 1},  // the number stops at the "e"; "E3KB" is no known unit
        {"99999999999TB", std::numeric_limits<uint64_t>::max()},
        {std::string(400, '9') + "GB", std::numeric_limits<uint64_t>::max()},
        {"0." + std::string(400, '0') + "1GB", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_docker_size(c.text), c.bytes) << "text: \"" << c.text << "\"";
}

TEST(ToolText, SplitsLinesTheWayTheToolPrintsThem) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_lines(""), V{});
    EXPECT_EQ(split_lines("a\nb\n"), (V{"a", "b"}));  // a final newline adds no empty line
    EXPECT_EQ(split_lines("a\r\nb"), (V{"a", "b"}));
    EXPECT_EQ(split_lines("a\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(split_lines("\n"), V{""});
}

TEST(ToolText, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(trim(" \t1GB\r\n"), "1GB");
    EXPECT_EQ(trim("\u00A01GB\u3000"), "1GB");
    EXPECT_EQ(trim("\u2003"), "");
    EXPECT_EQ(trim("caf\u00E9"), "caf\u00E9");  // a non-space multi-byte end stays
}

}  // namespace
}  // namespace pelmora::junk
