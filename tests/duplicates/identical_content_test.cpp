// Finding identical content: sizes, first blocks, whole digests, shared files.
#include "duplicates/identical_content.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "duplicates/byte_comparison.hpp"
#include "duplicates/sha256.hpp"
#include "support/fixtures.hpp"
#include "support/run_as_user.hpp"

namespace pelmora::duplicates {
namespace {

using test::TempDir;
namespace fs = std::filesystem;
using test::random_bytes;

void write_bytes(const fs::path& path, const std::string& bytes) {
    test::write_text(path, bytes);
}

// Digests the bytes in a single update and hex-encodes the result. Every test compares its sets'
// digests with this, so streamed or chunked digests must come out equal to one pass over the whole
// content.
std::string one_shot_hex(const std::string& bytes) {
    Sha256 state;
    state.update(bytes.data(), bytes.size());
    return to_hex(state.finish());
}

// stat follows symbolic links, so a candidate made for a link carries its target's size, device
// and inode. EXPECT is used rather than ASSERT because a gtest ASSERT cannot return from a
// function that returns a value. is_link and under_link keep their defaults here; callers set
// them.
Candidate candidate_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {path.string(), static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino)};
}

// The sets as lists of file names, for readable comparisons.
std::vector<std::vector<std::string>> names(const std::vector<IdenticalSet>& sets,
                                            const std::vector<Candidate>& candidates) {
    // Maps each member back through its candidate index to the bare file name, keeping the order
    // of sets and of members. Expected lists therefore have to match in order, not only in
    // content.
    std::vector<std::vector<std::string>> out;
    for (const auto& set : sets) {
        std::vector<std::string> group;
        for (const auto& m : set.members) group.push_back(fs::path(candidates[m.candidate].path).filename());
        out.push_back(group);
    }
    return out;
}

// The first two expectations are the known digests of the empty input and of "abc". peek must give
// the digest of the bytes fed so far without ending the state: feeding "c" afterwards still
// finishes to the digest of all three bytes.
TEST(Sha256, KnownDigestsAndPeekingMidway) {
    EXPECT_EQ(one_shot_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(one_shot_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 state;
    state.update("ab", 2);
    EXPECT_EQ(to_hex(state.peek()), one_shot_hex("ab"));
    state.update("c", 1);
    EXPECT_EQ(to_hex(state.finish()), one_shot_hex("abc"));
}

// Sets come out ordered by their first member's candidate index. big1 is 0, small1 is 1, bigx is
// 3, block1 is 4 and plus1 is 6. That gives the order of expected and of the digest checks below.
TEST(IdenticalContent, GroupsEqualContentAcrossTheFirstBlockBoundary) {
    TempDir dir;
    const std::string big = random_bytes(300'000, 1);  // several read chunks
    std::string big_tail_differs = big;
    big_tail_differs.back() ^= 0x01;                        // same first block, different end
    std::string block = random_bytes(kFirstBlockBytes, 2);  // exactly one block
    // One byte past a block, so the first block alone does not cover the whole file.
    std::string block_plus = random_bytes(kFirstBlockBytes + 1, 3);
    std::string small = random_bytes(100, 4);
    std::string small_other = random_bytes(100, 5);  // same size, other content
    struct File {
        const char* name;
        const std::string* bytes;
    } files[] = {
        {"big1", &big},         {"small1", &small}, {"big2", &big},           {"bigx", &big_tail_differs},
        {"block1", &block},     {"block2", &block}, {"plus1", &block_plus},   {"plus2", &block_plus},
        {"plus3", &block_plus}, {"small2", &small}, {"smallx", &small_other}, {"lonely", &big_tail_differs},
    };
    std::vector<Candidate> candidates;
    for (const File& f : files) {
        write_bytes(dir / f.name, *f.bytes);
        candidates.push_back(candidate_of(dir / f.name));
    }
    // "lonely" has the same content as "bigx": both differ from big only in the last byte.
    auto sets = find_identical_content(candidates);
    // smallx shares small's size but not its content, so it is left out. "lonely" joins bigx even
    // though it comes last in the input.
    std::vector<std::vector<std::string>> expected = {{"big1", "big2"},
                                                      {"small1", "small2"},
                                                      {"bigx", "lonely"},
                                                      {"block1", "block2"},
                                                      {"plus1", "plus2", "plus3"}};
    EXPECT_EQ(names(sets, candidates), expected);
    ASSERT_EQ(sets.size(), 5u);
    EXPECT_EQ(to_hex(sets[0].digest), one_shot_hex(big));
    EXPECT_EQ(to_hex(sets[1].digest), one_shot_hex(small));
    EXPECT_EQ(to_hex(sets[2].digest), one_shot_hex(big_tail_differs));
    EXPECT_EQ(to_hex(sets[3].digest), one_shot_hex(block));
    EXPECT_EQ(to_hex(sets[4].digest), one_shot_hex(block_plus));
    // A member's facts carry the file's size, here the 300,000 bytes of big.
    EXPECT_EQ(sets[0].members[0].facts.size, big.size());
}

TEST(IdenticalContent, ManyCopiesOfOneSizeBeyondTheFilesKeptOpen) {
    TempDir dir;
    std::string bytes = random_bytes(5000, 11);
    std::vector<Candidate> candidates;
    for (int i = 0; i < 300; ++i) {
        fs::path path = dir / ("copy" + std::to_string(i));
        // Copy 150 has the common size but other content. It stays in the size group and must be
        // separated by its content.
        write_bytes(path, i == 150 ? random_bytes(5000, 12) : bytes);
        candidates.push_back(candidate_of(path));
    }
    auto sets = find_identical_content(candidates);
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].members.size(), 299u);
    EXPECT_EQ(to_hex(sets[0].digest), one_shot_hex(bytes));
    // Members are listed in candidate order and skip candidate 150. From member 150 on, each
    // member's candidate index is one higher, so member 150 is candidate 151.
    EXPECT_EQ(sets[0].members[150].candidate, 151u);
}

// Under a low limit on open files (a desktop session's 1024 is no more
// generous against as many reading threads as a large machine runs) every
// copy still makes its set: the reading is sized by the limit, and a file
// that could not be opened would silently leave its set.
TEST(IdenticalContent, EveryCopyCountsUnderALowOpenFileLimit) {
    TempDir dir;
    // 24 distinct sizes (3,000 to 5,300 bytes, 100 apart) times 40 copies make 960 candidates, six
    // times the 160 open files allowed below.
    constexpr int kSizes = 24, kCopies = 40;
    std::vector<std::string> contents;
    std::vector<Candidate> candidates;
    for (int s = 0; s < kSizes; ++s) {
        contents.push_back(random_bytes(3000 + 100 * static_cast<size_t>(s), 30 + static_cast<unsigned>(s)));
        for (int c = 0; c < kCopies; ++c) {
            fs::path path = dir / ("s" + std::to_string(s) + "_" + std::to_string(c));
            write_bytes(path, contents.back());
            candidates.push_back(candidate_of(path));
        }
    }
    // The old limit is kept so it can be put back before any assertion. An early return from a
    // failed ASSERT would otherwise leave later tests in this process under the low limit.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit low = before;
    // Only the soft limit is lowered, and never raised: min keeps it at or below the current
    // value. The hard limit stays as it was, so restoring the soft limit afterwards is allowed.
    low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 160);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    auto sets = find_identical_content(candidates);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    // Candidates were added size by size, so set s holds the 40 copies of contents[s].
    ASSERT_EQ(sets.size(), static_cast<size_t>(kSizes));
    for (int s = 0; s < kSizes; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(sets[static_cast<size_t>(s)].members.size(), static_cast<size_t>(kCopies));
        EXPECT_EQ(to_hex(sets[static_cast<size_t>(s)].digest),
                  one_shot_hex(contents[static_cast<size_t>(s)]));
    }
}

// Long files get their digest while compared, shorter ones afterwards: the
// same digest of the content either way.
TEST(IdenticalContent, DigestsOnEitherSideOfTheLengthDigestedWhileComparing) {
    TempDir dir;
    std::vector<std::string> contents;
    std::vector<Candidate> candidates;
    // The three sizes sit one below, exactly at, and 4,097 bytes past kDigestWhileComparing, so
    // the boundary is crossed from both sides. The seeds size % 1000 differ for the three sizes.
    for (uint64_t size : {kDigestWhileComparing - 1, kDigestWhileComparing, kDigestWhileComparing + 4097}) {
        contents.push_back(random_bytes(static_cast<size_t>(size), static_cast<unsigned>(size % 1000)));
        for (int c = 0; c < 3; ++c) {
            fs::path path = dir / (std::to_string(size) + "_" + std::to_string(c));
            write_bytes(path, contents.back());
            candidates.push_back(candidate_of(path));
        }
    }
    auto sets = find_identical_content(candidates);
    // Sets follow candidate order, which is size order here, so set s pairs with contents[s].
    ASSERT_EQ(sets.size(), contents.size());
    for (size_t s = 0; s < sets.size(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(sets[s].members.size(), 3u);
        EXPECT_EQ(to_hex(sets[s].digest), one_shot_hex(contents[s]));
    }
}

// Zero-length files are grouped like any others. Their set's digest is the digest of the empty
// input.
TEST(IdenticalContent, EmptyFilesFormOneSet) {
    TempDir dir;
    std::vector<Candidate> candidates;
    for (const char* name : {"e1", "e2", "e3"}) {
        write_bytes(dir / name, "");
        candidates.push_back(candidate_of(dir / name));
    }
    auto sets = find_identical_content(candidates);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].members.size(), 3u);
    EXPECT_EQ(to_hex(sets[0].digest), one_shot_hex(""));
}

// Paths that name one file count as that file once, listed under a path no
// link leads to where there is one; a set needs two distinct files.
TEST(IdenticalContent, PathsOfOneFileAreOneFile) {
    // How the walk reached a path becomes the candidate's is_link or under_link flag below. The
    // file behind every path is the same.
    enum class Reached { Plainly, AsLink, BelowLinkedFolder };
    struct Path {
        const char* rel;
        Reached how;
    };
    struct Case {
        const char* what;
        std::vector<Path> paths;  // all name real/original, in discovery order
        const char* listed;
    } cases[] = {
        {"link found before its target",
         {{"link", Reached::AsLink}, {"real/original", Reached::Plainly}},
         "real/original"},
        {"hard link found first",
         {{"real/hard", Reached::Plainly}, {"real/original", Reached::Plainly}},
         "real/hard"},
        {"path below a linked folder found first",
         {{"linked/original", Reached::BelowLinkedFolder}, {"real/original", Reached::Plainly}},
         "real/original"},
        {"only links lead to the file",
         {{"linked/original", Reached::BelowLinkedFolder}, {"link", Reached::AsLink}},
         "linked/original"},
        {"a lone link", {{"link", Reached::AsLink}}, "link"},
    };
    std::string bytes = random_bytes(10'000, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // A hard link shares the inode, and both symbolic links resolve through stat to that
        // inode. Every path in a case therefore yields the same device and inode.
        write_bytes(dir / "real/original", bytes);
        fs::create_hard_link(dir / "real/original", dir / "real/hard");
        fs::create_symlink(dir / "real/original", dir / "link");
        fs::create_directory_symlink(dir / "real", dir / "linked");
        std::vector<Candidate> candidates;
        for (const Path& p : c.paths) {
            Candidate one = candidate_of(dir / p.rel);
            one.is_link = p.how == Reached::AsLink;
            one.under_link = p.how == Reached::BelowLinkedFolder;
            candidates.push_back(one);
        }
        // Alone, the file is no duplicate of itself.
        EXPECT_TRUE(find_identical_content(candidates).empty());

        // The copy is a second inode with the same content, so the file's paths and the copy make
        // exactly one set of two.
        write_bytes(dir / "copy", bytes);
        candidates.push_back(candidate_of(dir / "copy"));
        auto sets = find_identical_content(candidates);
        ASSERT_EQ(sets.size(), 1u);
        std::vector<std::string> listed;
        for (const auto& m : sets[0].members) {
            listed.push_back(fs::path(candidates[m.candidate].path).lexically_relative(dir.path()).string());
        }
        // In the shown cases, a plainly reached path is listed over any link. Between two plain
        // paths, or when only links lead to the file, the one found first is listed. The copy
        // always follows.
        EXPECT_EQ(listed, (std::vector<std::string>{c.listed, "copy"}));
        EXPECT_EQ(to_hex(sets[0].digest), one_shot_hex(bytes));
    }
}

// The candidates are taken while all four files exist. Each removal happens after the walk's view
// and before the content is read.
TEST(IdenticalContent, UnreadableFilesDropOutAndTheirSetMayVanish) {
    TempDir dir;
    std::string bytes = random_bytes(8'000, 7);
    for (const char* name : {"a", "b", "c", "d"}) write_bytes(dir / name, bytes);
    std::vector<Candidate> candidates;
    for (const char* name : {"a", "b", "c", "d"}) candidates.push_back(candidate_of(dir / name));
    // With b gone, a, c and d still make a set, and the set keeps no slot for b.
    fs::remove(dir / "b");
    auto sets = find_identical_content(candidates);
    std::vector<std::vector<std::string>> expected = {{"a", "c", "d"}};
    EXPECT_EQ(names(sets, candidates), expected);

    fs::remove(dir / "c");
    fs::remove(dir / "d");
    // One readable file is left, and a set needs two, so no set remains.
    EXPECT_TRUE(find_identical_content(candidates).empty());
}

// A file is read only while it is what the walk saw; whatever took its place
// (a link to an endless device, a pipe, another file) or a file that grew
// leaves the set without being read, and the scan finishes.
TEST(IdenticalContent, FilesChangedAfterTheWalkLeaveTheirSet) {
    const std::string zeros(6'000, '\0');  // what /dev/zero gives too, so only identity tells them apart
    // Each case changes the tree after the candidates were recorded. expected lists the set that
    // survives, or nothing.
    struct Case {
        const char* what;
        void (*change)(const TempDir& dir, const std::string& bytes);
        std::vector<std::string> expected;
    } cases[] = {
        {"b replaced by a link to /dev/zero",
         [](const TempDir& dir, const std::string&) {
             // The path b now resolves to a device of another identity that yields zeros without
             // end. Reading it would match the content forever.
             fs::remove(dir / "b");
             fs::create_symlink("/dev/zero", dir / "b");
         },
         {"a", "c"}},
        {"link c pointed at /dev/zero",
         [](const TempDir& dir, const std::string&) {
             // c was recorded as a link to c_target. Now it resolves to the device, so its
             // identity differs from the one recorded.
             fs::remove(dir / "c");
             fs::create_symlink("/dev/zero", dir / "c");
         },
         {"a", "b"}},
        {"b replaced by a named pipe",
         [](const TempDir& dir, const std::string&) {
             fs::remove(dir / "b");
             // A named pipe at b would block a reader. The scan has to finish without opening it
             // for reading.
             ASSERT_EQ(::mkfifo((dir / "b").c_str(), 0644), 0);
         },
         {"a", "c"}},
        {"b replaced by a new file of the same content",
         [](const TempDir& dir, const std::string& bytes) {
             // Written beside it and moved over it, so it cannot reuse b's inode.
             write_bytes(dir / "b.new", bytes);
             // Same bytes, yet a new inode: identity, not content, decides that b no longer
             // belongs.
             fs::rename(dir / "b.new", dir / "b");
         },
         {"a", "c"}},
        {"a and b grew alike",
         [](const TempDir& dir, const std::string&) {
             // Sizes now differ from the recorded ones, so both files leave. c stays alone and no
             // set is left.
             for (const char* name : {"a", "b"}) std::ofstream(dir / name, std::ios::app) << "more";
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // c is created as a link to c_target, so candidate_of records c_target's identity for c.
        // The flag is then set by hand.
        for (const char* name : {"a", "b", "c_target"}) write_bytes(dir / name, zeros);
        fs::create_symlink(dir / "c_target", dir / "c");
        std::vector<Candidate> candidates;
        for (const char* name : {"a", "b", "c"}) candidates.push_back(candidate_of(dir / name));
        candidates[2].is_link = true;
        c.change(dir, zeros);
        auto sets = find_identical_content(candidates);
        std::vector<std::vector<std::string>> expected;
        // An empty expected stands for no set at all, not a set with no names.
        if (!c.expected.empty()) expected.push_back(c.expected);
        EXPECT_EQ(names(sets, candidates), expected);
    }
}

// Every fast hash made equal: only the byte comparison keeps files of one
// size apart, including when the first file read differs from the rest.
TEST(IdenticalContent, CollidingFastHashesNeverMakeASet) {
    // "mid" is first in the input, so the first file read for the 200,000-byte size differs from
    // the rest.
    TempDir dir;
    const std::string a = random_bytes(200'000, 21);
    std::string a_mid = a;
    a_mid[100'000] ^= 0x01;  // same first and last blocks as a
    std::string a_end = a;
    a_end.back() ^= 0x01;
    const std::string b = random_bytes(200'000, 22);
    const std::string tiny = random_bytes(10, 23), tiny_other = random_bytes(10, 24);
    struct File {
        const char* name;
        const std::string* bytes;
    } files[] = {{"mid", &a_mid}, {"a1", &a}, {"b1", &b},    {"end", &a_end},     {"a2", &a},
                 {"b2", &b},      {"a3", &a}, {"t1", &tiny}, {"tx", &tiny_other}, {"t2", &tiny}};
    std::vector<Candidate> candidates;
    for (const File& f : files) {
        write_bytes(dir / f.name, *f.bytes);
        candidates.push_back(candidate_of(dir / f.name));
    }
    // Passed as the third argument, this maps every fast hash to one value. Every pair of one size
    // collides, and only the byte comparison can separate them.
    auto all_equal = [](const Hash128&) { return Hash128{.low = 7, .high = 7}; };
    auto sets = find_identical_content(candidates, {}, all_equal);
    // mid, end and tx each differ from their size group by one byte or by content, so they drop
    // out. The three true sets remain in candidate order.
    std::vector<std::vector<std::string>> expected = {{"a1", "a2", "a3"}, {"b1", "b2"}, {"t1", "t2"}};
    EXPECT_EQ(names(sets, candidates), expected);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(to_hex(sets[0].digest), one_shot_hex(a));
    EXPECT_EQ(to_hex(sets[1].digest), one_shot_hex(b));
    EXPECT_EQ(to_hex(sets[2].digest), one_shot_hex(tiny));
}

// Pairs of one size that differ in their first or last block are told apart
// without reading them whole; only a difference in between needs every byte.
TEST(IdenticalContent, FirstAndLastBlocksSpareWholeReads) {
    // Both files are 1 MiB. A change at the first or last byte must cost 2 * kFirstBlockBytes of
    // hashing in total. A change just before the last block costs both files whole, 2 * kSize.
    constexpr size_t kSize = 1 << 20;
    struct Case {
        const char* what;
        size_t changed_at;
        uint64_t bytes_hashed;
    } cases[] = {
        {"first byte differs", 0, 2 * kFirstBlockBytes},
        {"last byte differs", kSize - 1, 2 * kFirstBlockBytes},
        {"byte before the last block differs", kSize - kFirstBlockBytes - 1, 2 * kSize},
    };
    const std::string bytes = random_bytes(kSize, 25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string other = bytes;
        other[c.changed_at] ^= 0x01;
        write_bytes(dir / "one", bytes);
        write_bytes(dir / "two", other);
        std::vector<Candidate> candidates = {candidate_of(dir / "one"), candidate_of(dir / "two")};
        Json last;
        // The callback keeps only the most recent report. The counts are checked after finish(),
        // and bytes_to_hash must equal what was actually hashed.
        FileScanProgress progress("id", "duplicates", true, [&](const Json& report) { last = report; });
        EXPECT_TRUE(find_identical_content(candidates, {.progress = &progress}).empty());
        progress.finish();
        EXPECT_EQ(last["bytes_hashed"], c.bytes_hashed);
        EXPECT_EQ(last["bytes_to_hash"], c.bytes_hashed);
    }
}

TEST(IdenticalContent, ReadingLeavesAccessTimesAlone) {
    TempDir dir;
    std::string bytes = random_bytes(50'000, 10);
    std::vector<Candidate> candidates;
    // Setting both times back makes any access-time update during reading visible in the later
    // stat.
    const timespec old_times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};  // atime, mtime in 2001
    for (const char* name : {"a", "b"}) {
        write_bytes(dir / name, bytes);
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), old_times, 0), 0);
        candidates.push_back(candidate_of(dir / name));
    }
    auto sets = find_identical_content(candidates);
    ASSERT_EQ(sets.size(), 1u);
    for (const auto& member : sets[0].members) {
        // The facts record the access time as it was before reading: 1,000,000,000 seconds.
        ASSERT_TRUE(member.facts.atime.has_value());
        EXPECT_EQ(*member.facts.atime, 1'000'000'000);
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a").c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1'000'000'000);
}

// The directory grants others read and search and the file grants others read. Run as another
// user, ContentFile must still open it and feed all 70,000 bytes through the 65,536-byte buffer.
TEST(ContentFile, FallsBackToAPlainOpenWhereAccessTimesCannotBeKept) {
    // Keeping the access time needs the file's owner; another user falls back
    // to an ordinary open and still reads the file.
    if (!test::running_as_root()) GTEST_SKIP() << "needs root to read a file owned by another user";
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    std::string bytes = random_bytes(70'000, 13);
    write_bytes(dir / "shared.bin", bytes);
    fs::permissions(dir / "shared.bin",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    auto digest = test::run_body_as_nobody([&] {
        ContentFile in((dir / "shared.bin").c_str());
        // Failures return plain words instead of a digest, so the final comparison shows which
        // step failed.
        if (!in.is_open()) return std::string("not opened");
        Sha256 state;
        std::string buffer(65536, '\0');
        if (!in.feed(state, buffer, bytes.size())) return std::string("read failed");
        return to_hex(state.finish());
    });
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(*digest, one_shot_hex(bytes));
}

}  // namespace
}  // namespace pelmora::duplicates
