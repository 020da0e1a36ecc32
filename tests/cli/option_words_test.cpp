#include "cli/option_words.hpp"

#include <gtest/gtest.h>

namespace pelmora::cli {
namespace {

// Only the words the parser acts on as options may be refused: a lone "-",
// the end of the options and a negative number are read as values.
TEST(OptionWords, ReadAsOptionsAsTheParserReadsThem) {
    struct Case {
        const char* word;
        bool option;
    } cases[] = {
        {"-y", true},    {"--permanent", true}, {"--depth=2", true}, {"-yv", true},
        {"-", false},    {"--", false},         {"-5", false},       {"-1.5G", false},
        {"---x", false}, {"a", false},          {"./-y", false},     {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(reads_as_option(c.word), c.option) << c.word;
}

}  // namespace
}  // namespace pelmora::cli
