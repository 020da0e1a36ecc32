// The text of Trash info files: what the desktop's Trash reads back as the
// original path, for names holding any byte.
#include "cleanup/trash_info_file.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "cleanup/trash_directory_sizes.hpp"
#include "cleanup/trash_move.hpp"

namespace pelmora::cleanup {
namespace {

// The names hold a space, a percent sign, a line break, non-ASCII letters, characters that mean
// something in key files, and bytes outside ASCII. Each must come out as a single Path line and
// parse back to the very same bytes, so no name can add a line or a key to the info file.
TEST(TrashInfoFile, OddNamesAreEncodedOnOneLineAndReadBackExactly) {
    const std::string names[] = {
        "/home/ann/My Notes.txt",    "/home/ann/100%.txt",     "/home/ann/line\nbreak",
        "/home/ann/Fotos/Grüße.jpg", "/home/ann/a#b=c[d].txt", "/home/ann/bad\xff\xfe byte",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::string text = trash_info_text(name, "2025-03-07T14:02:09");
        std::string path_line = text.substr(text.find("Path="));
        path_line = path_line.substr(0, path_line.find('\n'));
        // The character class is the only check that every other byte was escaped: '%' may appear
        // only as the start of an escape.
        EXPECT_TRUE(std::regex_match(path_line, std::regex("Path=[A-Za-z0-9/._~%-]+"))) << path_line;
        auto info = parse_trash_info(text);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->path, name);
        EXPECT_EQ(info->deletion_date, "2025-03-07T14:02:09");
    }
    // Worked example: a space becomes %20 and a literal percent becomes %25, while the slashes
    // stay as they are.
    EXPECT_EQ(percent_encode_path("/a b/100%"), "/a%20b/100%25");
}

TEST(TrashInfoFile, ReaderTakesOnlyAWellFormedTrashInfoGroup) {
    struct Case {
        const char* text;
        std::optional<std::string> path;
        std::string date;
    };
    // CRLF ends, a comment before the group and spaces around '=' are accepted, a relative path is
    // kept as written, and a second Path loses to the first. A Path outside the group, before any
    // group or after another group opens is refused, as are short or non-hex escapes, an escaped
    // NUL, an empty value and empty text.
    const Case cases[] = {
        {"[Trash Info]\nPath=/a%20b\nDeletionDate=2024-01-02T03:04:05\n", "/a b", "2024-01-02T03:04:05"},
        {"# made elsewhere\r\n[Trash Info]\r\nPath = rel/x\r\n", "rel/x", ""},  // relative, no date
        {"[Trash Info]\nPath=/first\nPath=/second\n", "/first", ""},
        {"[Other]\nPath=/x\n", std::nullopt, ""},
        {"Path=/x\n", std::nullopt, ""},
        {"[Trash Info]\n[Other]\nPath=/x\n", std::nullopt, ""},
        {"[Trash Info]\nPath=/a%2\n", std::nullopt, ""},
        {"[Trash Info]\nPath=/a%zz\n", std::nullopt, ""},
        {"[Trash Info]\nPath=/a%00b\n", std::nullopt, ""},
        {"[Trash Info]\nPath=\n", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto info = parse_trash_info(c.text);
        // Checking presence first keeps the loop from dereferencing c.path when a text meant to be
        // refused was accepted.
        ASSERT_EQ(info.has_value(), c.path.has_value());
        if (!info) continue;
        EXPECT_EQ(info->path, *c.path);
        EXPECT_EQ(info->deletion_date, c.date);
    }
}

TEST(TrashInfoFile, DeletionDateIsLocalTimeToTheSecond) {
    auto date = deletion_date(std::chrono::system_clock::now());
    // Only the shape is checked, with no fraction or zone, since the exact local time of now
    // varies.
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << date;
}

// Reads each lead byte: below 0x80 is one byte, 110xxxxx starts two, 1110xxxx three and 11110xxx
// four. Any other lead, a sequence past the end, or a follower not of the form 10xxxxxx is
// invalid.
bool is_valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

TEST(TrashEntryName, ClashesNumberBeforeTheExtensionAndLongNamesStillFit) {
    struct Case {
        std::string name;
        unsigned attempt;
        std::string expected;
    };
    // Attempt 1 keeps the name, and later attempts put ".N" before the last extension only. A
    // dot-file or a name with no dot gets the number at the end.
    const Case cases[] = {
        {"a.txt", 1, "a.txt"},       {"a.txt", 2, "a.2.txt"},     {"a.tar.gz", 3, "a.tar.3.gz"},
        {".bashrc", 2, ".bashrc.2"}, {"folder", 12, "folder.12"},
    };
    for (const auto& c : cases) EXPECT_EQ(trash_entry_name(c.name, c.attempt), c.expected) << c.name;

    // Too long once ".trashinfo" or a number is added, so trash_entry_name has to shorten it.
    std::string long_ascii = std::string(250, 'n') + ".txt";
    std::string long_utf8;
    while (long_utf8.size() < 250) long_utf8 += "\xC3\xBC";  // ü
    for (const auto& name : {long_ascii, long_utf8}) {
        for (unsigned attempt : {1u, 2u, 1234u}) {
            auto entry = trash_entry_name(name, attempt);
            // Even at attempt 1234 the entry plus suffix must fit a 255-byte name, must stay whole
            // UTF-8, and must differ from the next attempt, or numbering would repeat one name.
            EXPECT_LE(entry.size() + std::string(".trashinfo").size(), 255u);
            EXPECT_TRUE(is_valid_utf8(entry)) << entry;
            EXPECT_NE(entry, trash_entry_name(name, attempt + 1));
        }
    }
    EXPECT_TRUE(trash_entry_name(long_ascii, 2).ends_with(".2.txt"));
}

TEST(TrashDirectorySizes, OneLinePerFolderFoundByItsDecodedName) {
    // Another program's lines, its own hex case and a line that is not an entry.
    const std::string text = "100 1 a%20b\n200 2 other\nnot-an-entry\n";
    // The "a b" line matches by decoded name, is replaced and moved to the end, and the other and
    // malformed lines are kept in order.
    EXPECT_EQ(with_directory_size(text, "a b", 300, 3), "200 2 other\nnot-an-entry\n300 3 a%20b\n");
    // A line break in the name is written as %0A, keeping the entry on one line.
    EXPECT_EQ(with_directory_size("", "new\nline", 1, 2), "1 2 new%0Aline\n");
    // Lowercase %2f decodes to a slash and matches "a/b", while a name with no line removes
    // nothing.
    EXPECT_EQ(without_directory_sizes("1 1 a%2fb\n2 2 keep\n", {"a/b", "absent"}), "2 2 keep\n");
}

}  // namespace
}  // namespace pelmora::cleanup
