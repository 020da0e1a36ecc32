// Byte-for-byte comparison of files whose hashes agree: sets, leads that
// differ or fail, files that change in between.
#include "duplicates/byte_comparison.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "support/fixtures.hpp"

namespace pelmora::duplicates {
namespace {

using test::TempDir;
namespace fs = std::filesystem;
using test::random_bytes;

// The files of one comparison, as the hash pass would hand them over.
struct ComparedFiles {
    TempDir dir;
    std::vector<Candidate> walked;
    std::vector<ReadFile> files;

    // Writes one file per letter: equal letters, equal content. With
    // `kept_open` every file stays open from its first opening, as the first
    // blocks' reading hands them over.
    explicit ComparedFiles(const std::string& letters, size_t size, bool kept_open = false) {
        for (size_t i = 0; i < letters.size(); ++i) {
            fs::path path = dir / (std::string(1, letters[i]) + std::to_string(i));
            test::write_text(path, content(letters[i], size));
            struct stat st {};
            EXPECT_EQ(::stat(path.c_str(), &st), 0);
            walked.push_back({path.string(), static_cast<uint64_t>(st.st_size), st.st_dev, st.st_ino});
        }
        for (const Candidate& c : walked) {
            auto opened = open_as_walked(c);
            EXPECT_TRUE(opened.has_value()) << c.path;
            files.push_back(
                {.walked = &c,
                 .facts = opened ? opened->facts : FileFacts{},
                 .open = kept_open && opened ? std::optional(std::move(opened->in)) : std::nullopt,
                 .counted = 0});
        }
    }

    // Alike for equal letters, differing only in the last byte otherwise, so
    // that only a comparison to the end tells them apart.
    static std::string content(char letter, size_t size) {
        std::string bytes = random_bytes(size, 99);
        if (!bytes.empty()) bytes.back() = letter;
        return bytes;
    }

    // The sets as strings of file positions, e.g. "024".
    std::vector<std::string> split() {
        std::vector<std::string> out;
        for (const EqualFiles& set : split_by_bytes(files, {})) {
            std::string positions;
            for (size_t f : set.files) positions += static_cast<char>('0' + f);
            out.push_back(positions);
        }
        return out;
    }
};

TEST(ByteComparison, SplitsByContentWhateverTheOrder) {
    struct Case {
        const char* letters;
        size_t size;
        std::vector<std::string> sets;
    } cases[] = {
        {"aaa", 300'000, {"012"}},   {"abab", 300'000, {"02", "13"}},
        {"baaca", 200'000, {"124"}},  // the lead matches nothing
        {"abcd", 70'000, {}},        {"aa", 0, {"01"}},
        {"aba", 1, {"02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        ComparedFiles fixture(c.letters, c.size);
        EXPECT_EQ(fixture.split(), c.sets);
    }
}

TEST(ByteComparison, SetsLargerThanOneBatchOfOpenFiles) {
    std::string letters(100, 'a');
    letters[40] = 'b';
    letters[77] = 'b';
    ComparedFiles fixture(letters, 5'000);
    auto sets = split_by_bytes(fixture.files, {});
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].files.size(), 98u);
    EXPECT_EQ(sets[1].files, (std::vector<size_t>{40, 77}));
}

// Files that are no longer what was first read are left out, also when they
// were kept open since (the path then names another file); a lead that went
// away gives way to the next file.
TEST(ByteComparison, FilesChangedSinceTheyWereHashedLeaveTheSet) {
    struct Case {
        const char* what;
        size_t changed;
        void (*change)(const fs::path& path);
        std::vector<std::string> sets;
    } cases[] = {
        {"lead removed", 0, [](const fs::path& p) { fs::remove(p); }, {"12"}},
        {"lead replaced",
         0,
         [](const fs::path& p) {
             test::write_text(p.string() + ".new", ComparedFiles::content('a', 90'000));
             fs::rename(p.string() + ".new", p);
         },
         {"12"}},
        {"member given another modification time",
         2,
         [](const fs::path& p) {
             const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
         },
         {"01"}},
        {"member truncated", 1, [](const fs::path& p) { fs::resize_file(p, 10); }, {"02"}},
        {"member replaced by an equal file",
         1,
         [](const fs::path& p) {
             test::write_text(p.string() + ".new", ComparedFiles::content('a', 90'000));
             fs::rename(p.string() + ".new", p);
         },
         {"02"}},
    };
    for (bool kept_open : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kept_open ? ", kept open" : ""));
            ComparedFiles fixture("aaa", 90'000, kept_open);
            c.change(fixture.walked[c.changed].path);
            EXPECT_EQ(fixture.split(), c.sets);
        }
    }
}

TEST(ByteComparison, GivesNothingOnceCancelled) {
    ComparedFiles fixture("aa", 90'000);
    CancelToken cancel;
    cancel.cancel();
    EXPECT_TRUE(split_by_bytes(fixture.files, {.cancel = &cancel}).empty());
}

}  // namespace
}  // namespace pelmora::duplicates
