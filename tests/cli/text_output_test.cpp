/*
 * Checks the command line's text helpers by feeding each fixed input and comparing the exact
 * string it produces. parse_size reads size strings, and csv_field and csv_line quote CSV.
 * render_table, progress_text and the report functions turn JSON answers into columns, either
 * escaped for a terminal or left byte for byte. Column widths and gaps in the expected strings are
 * part of what is checked.
 */
#include <gtest/gtest.h>

#include "cli/csv.hpp"
#include "cli/progress_line.hpp"
#include "cli/reports.hpp"
#include "cli/size_text.hpp"
#include "cli/table.hpp"

namespace pelmora::cli {
namespace {

// Units are decimal powers of 1000, upper or lower case, with an optional B. For example, "1.5G"
// is 1.5 × 10^9 = 1'500'000'000. "18446744073.709551615G" must land exactly on 2^64−1, so all nine
// fraction digits have to count.
TEST(SizeText, ReadsDecimalUnitsFractionsAndPlainBytes) {
    struct Case {
        const char* text;
        uint64_t bytes;
    } cases[] = {
        {"0", 0},
        {"4096", 4096},
        {"500K", 500'000},
        {"100M", 100'000'000},
        {"100m", 100'000'000},
        {"100MB", 100'000'000},
        {"1G", 1'000'000'000},
        {"1.5G", 1'500'000'000},
        {".5K", 500},
        {"2T", 2'000'000'000'000},
        {"1.0005K", 1000},  // a fraction of a byte is dropped
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073.709551615G", 18446744073709551615ull},
    };
    for (const Case& c : cases) {
        auto parsed = parse_size(c.text);
        // The message after << is built only when the assertion fails, so error() is read only on
        // a failed result.
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
        EXPECT_EQ(*parsed, c.bytes) << c.text;
    }
}

// "20000000T" is 2 × 10^19, past the 1.8 × 10^19 that fits in 64 bits. "10MiB" shows that binary
// units are not accepted.
TEST(SizeText, RefusesWhatIsNoSize) {
    for (const char* text :
         {"", "M", "1Q", "-1", "1.5.5M", "1 M", "10MiB", "18446744073709551616", "20000000T"}) {
        auto parsed = parse_size(text);
        EXPECT_FALSE(parsed) << text;
        if (!parsed) {
            // Each refusal must quote the rejected text between single quotes.
            EXPECT_NE(parsed.error().find(std::string("'") + text + "'"), std::string::npos);
        }
    }
}

// A field is quoted when it holds a comma, a quote, CR, LF or a leading or trailing space, and
// inner quotes are doubled.
TEST(Csv, QuotesOnlyFieldsThatNeedIt) {
    struct Case {
        const char* field;
        const char* written;
    } cases[] = {
        {"/home/ann/plain.txt", "/home/ann/plain.txt"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" padded ", "\" padded \""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(csv_field(c.field), c.written) << c.field;
    // A trailing empty field still leaves its comma, and each line ends in CRLF.
    EXPECT_EQ(csv_line({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

// "café" is five bytes but four characters, so it pads like "NAME". The right-aligned SIZE column
// is seven wide ("1.00 KB"), and columns are parted by two spaces, which puts seven spaces after
// "a".
TEST(Table, AlignsColumnsByCharactersNotBytes) {
    Table table{{"NAME", "SIZE"}, {Align::Left, Align::Right}, {{"caf\u00e9", "1.00 KB"}, {"a", "999 B"}}};
    EXPECT_EQ(render_table(table),
              "NAME     SIZE\n"
              "caf\u00e9  1.00 KB\n"
              "a       999 B\n");
}

// A name is text from whoever made the file: on a terminal it must neither
// drive the terminal nor break the table; for other programs it stays exact.
TEST(Table, OnATerminalNamesShowControlCharactersEscaped) {
    // The name holds an ESC sequence, a newline, a tab, a literal backslash, the two-byte C1
    // character U+009B and DEL.
    const std::string evil =
        "/h/\x1b[2Jgone\nfake row\t\\x1b \xc2\x9b"
        "c1\x7f";
    // Only SIZE gets an alignment, and the expected output shows PATH and NOTE padded on the left.
    // PATH is 46 wide, the length of the escaped name rather than the raw one.
    Table table{{"SIZE", "PATH", "NOTE"}, {Align::Right}, {{"1 B", evil, "x"}, {"22 B", "/h/plain", "y"}}};
    EXPECT_EQ(render_table(table, Output::Terminal),
              "SIZE  PATH                                            NOTE\n"
              " 1 B  /h/\\x1b[2Jgone\\nfake row\\t\\\\x1b \\xc2\\x9bc1\\x7f  x\n"
              "22 B  /h/plain                                        y\n");
    // Exact output keeps the raw bytes, which is what other programs must receive.
    const std::string exact = render_table(table, Output::Exact);
    EXPECT_NE(exact.find(evil), std::string::npos) << exact;

    Json answer{{"groups",
                 {{{"id", "g"},
                   {"file_count", 2},
                   {"size", 1},
                   {"wasted_space", 1},
                   {"preview_name", "a\x1b[2J"},
                   {"files", {{{"path", "/h/a\x1b[2J"}}, {{"path", "/h/b\nc"}}}}}}},
                {"total_groups", 1},
                {"total_duplicates", 2},
                {"total_wasted_space", 1}};
    const std::string dupes = duplicates_text(answer, Output::Terminal);
    // No ESC byte may reach the terminal, including through the preview name.
    EXPECT_EQ(dupes.find('\x1b'), std::string::npos) << dupes;
    EXPECT_NE(dupes.find("reclaimable: a\\x1b[2J\n  /h/a\\x1b[2J\n  /h/b\\nc\n"), std::string::npos) << dupes;
    EXPECT_NE(duplicates_text(answer, Output::Exact).find("  /h/b\nc\n"), std::string::npos);
}

TEST(ProgressLine, FitsTheWidthByCuttingTheFolderFromTheLeft) {
    Json walking{{"scan_id", "s"},
                 {"scan", "large_files"},
                 {"files_scanned", 1234},
                 {"current_folder", "/home/ann/a/very/long/folder/name/deep/below"}};
    EXPECT_EQ(progress_text(walking, 200),
              "Scanning: 1234 files  /home/ann/a/very/long/folder/name/deep/below");
    // The prefix "Scanning: 1234 files  " takes 22 columns and the ellipsis one, leaving the last
    // 17 characters of the folder.
    std::string cut = progress_text(walking, 40);
    // The ellipsis is three bytes in UTF-8 but one column here.
    EXPECT_EQ(display_width(cut), 40u);
    EXPECT_TRUE(cut.starts_with("Scanning: 1234 files  \u2026")) << cut;
    EXPECT_TRUE(cut.ends_with("deep/below")) << cut;
    // At 10 columns even the prefix does not fit, so only the upper bound is checked.
    EXPECT_LE(display_width(progress_text(walking, 10)), 10u);
    walking["current_folder"] = "/home/ann/\x1b[2J\ndeep";  // shown on a terminal only
    EXPECT_EQ(progress_text(walking, 200), "Scanning: 1234 files  /home/ann/\\x1b[2J\\ndeep");

    Json hashing{{"scan", "duplicates"},
                 {"files_scanned", 7},
                 {"current_folder", "/d"},
                 {"bytes_hashed", 1500000},
                 {"bytes_to_hash", 3000000000}};
    // Once bytes are being hashed, a duplicates scan reports hashed against total bytes in decimal
    // units, with the file count in parentheses.
    EXPECT_EQ(progress_text(hashing, 200), "Comparing: 1.50 MB of 3.00 GB (7 files seen)");
    hashing["bytes_hashed"] = 0;  // the walk is still on
    EXPECT_EQ(progress_text(hashing, 200), "Scanning: 7 files  /d");
}

TEST(Reports, JunkMarksSafeCategoriesAndListsItemsInCsv) {
    Json answer = Json::parse(R"({"categories":[
        {"id":"user_cache","name":"User Cache Files","size":3000,"file_count":2,"safe_to_delete":true,
         "items":[{"path":"/h/.cache/a,b","name":"a,b","size":3000,"file_count":2,"is_directory":true}]},
        {"id":"downloads","name":"Old Downloads","size":0,"file_count":0,"safe_to_delete":false,"items":[]}],
        "total_size":3000,"total_files":2})");
    std::string text = junk_text(answer);
    // The rows are name, size, files, item count, then the mark for safe_to_delete. A category
    // without that mark ends right after its count.
    EXPECT_NE(text.find("User Cache Files  3.00 KB      2      1  safe\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Old Downloads         0 B      0      0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Total             3.00 KB      2\n"), std::string::npos) << text;
    // CSV has one row per item rather than per category, so the empty category adds nothing.
    EXPECT_EQ(junk_csv(answer),
              "category_id,category,safe_to_delete,path,name,size,file_count,is_directory\r\n"
              "user_cache,User Cache Files,true,\"/h/.cache/a,b\",\"a,b\",3000,2,true\r\n");
}

TEST(Reports, UsageListsEachLevelUnderItsFolderThenTheTotal) {
    Json answer = Json::parse(R"({"path":"/r","name":"r","size":30,"file_count":3,"is_dir":true,"children":[
        {"path":"/r/big","name":"big","size":20,"file_count":2,"is_dir":true,"children":[
            {"path":"/r/big/x","name":"x","size":20,"file_count":1,"is_dir":false,"children":[]}]},
        {"path":"/r/f","name":"f","size":10,"file_count":1,"is_dir":false,"children":[]}]})");
    // Children follow their parent depth-first, indented two spaces per level, and folders get a
    // trailing slash. The root comes last as the total.
    EXPECT_EQ(usage_text(answer),
              "SIZE  FILES  PATH\n"
              "20 B      2  /r/big/\n"
              "20 B      1    /r/big/x\n"
              "10 B      1  /r/f\n"
              "30 B      3  /r (total)\n");
    // CSV instead starts with the root at depth 0 and gives is_dir as true or false.
    EXPECT_EQ(usage_csv(answer),
              "path,name,size,file_count,is_dir,depth\r\n/r,r,30,3,true,0\r\n/r/big,big,20,2,true,1\r\n"
              "/r/big/x,x,20,1,false,2\r\n/r/f,f,10,1,false,1\r\n");
}

}  // namespace
}  // namespace pelmora::cli
