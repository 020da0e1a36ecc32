// The digests that name the sets, taken many files side by side: each equal
// to the digest of the content alone, whatever the sizes beside it, and from
// the next file of the set when the first no longer reads as it was.
#include "duplicates/set_digests.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>

#include "support/fixtures.hpp"

namespace pelmora::duplicates {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

std::string hex_of(const std::string& bytes) {
    Sha256 state;
    state.update(bytes.data(), bytes.size());
    return to_hex(state.finish());
}

struct DigestSets {
    TempDir dir;
    std::deque<Candidate> walked;  // stable addresses for the sources
    std::vector<std::vector<DigestSource>> sets;

    // A set of `copies` files holding `bytes`.
    void add_set(const std::string& bytes, size_t copies) {
        std::vector<DigestSource>& set = sets.emplace_back();
        for (size_t c = 0; c < copies; ++c) {
            fs::path path = dir / ("s" + std::to_string(sets.size()) + "_" + std::to_string(c));
            test::write_text(path, bytes);
            struct stat st {};
            EXPECT_EQ(::stat(path.c_str(), &st), 0);
            walked.push_back({path.string(), static_cast<uint64_t>(st.st_size), st.st_dev, st.st_ino});
            auto opened = open_as_walked(walked.back());
            EXPECT_TRUE(opened.has_value()) << path;
            set.push_back({.walked = &walked.back(), .facts = opened ? opened->facts : FileFacts{}});
        }
    }
};

TEST(SetDigests, EachDigestIsThatOfItsContentWhateverIsReadBesideIt) {
    DigestSets fixture;
    std::vector<std::string> contents;
    // More sets than any vector has lanes, of sizes around the block and
    // chunk edges, so lanes end at different times and take new files.
    const size_t sizes[] = {0, 1, 55, 56, 64, 65, 4096, 65'535, 65'536, 65'537, 200'000, 1'000'003};
    for (int round = 0; round < 3; ++round) {
        for (size_t size : sizes) {
            contents.push_back(test::random_bytes(size, static_cast<unsigned>(contents.size() + 1)));
            fixture.add_set(contents.back(), 2);
        }
    }
    auto digests = shared_digests(fixture.sets, {});
    ASSERT_EQ(digests.size(), contents.size());
    for (size_t s = 0; s < contents.size(); ++s) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(digests[s].digest.has_value());
        EXPECT_EQ(to_hex(*digests[s].digest), hex_of(contents[s]));
        EXPECT_EQ(digests[s].changed, 0u);
    }
}

// A file that changed since it was compared is not read for the digest: the
// next file of its set is, and the answer says how many of the first files
// changed; a set of which none reads as it was has no digest.
TEST(SetDigests, FilesChangedSinceTheComparisonGiveWayToTheNext) {
    struct Case {
        const char* what;
        std::vector<size_t> changed;  // files of the set replaced by other bytes
        bool named;
    } cases[] = {
        {"first file replaced", {0}, true},
        {"first two replaced", {0, 1}, true},
        {"every file replaced", {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DigestSets fixture;
        const std::string bytes = test::random_bytes(150'000, 5);
        fixture.add_set(bytes, 3);
        for (size_t f : c.changed) {
            const std::string path = fixture.sets[0][f].walked->path;
            test::write_text(path + ".new", test::random_bytes(150'000, 6));
            fs::rename(path + ".new", path);
        }
        auto digests = shared_digests(fixture.sets, {});
        ASSERT_EQ(digests.size(), 1u);
        EXPECT_EQ(digests[0].digest.has_value(), c.named);
        if (digests[0].digest) {
            EXPECT_EQ(to_hex(*digests[0].digest), hex_of(bytes));
            EXPECT_EQ(digests[0].changed, c.changed.size());
        }
    }
}

TEST(SetDigests, GivesNoneOnceCancelled) {
    DigestSets fixture;
    fixture.add_set(test::random_bytes(100'000, 7), 2);
    CancelToken cancel;
    cancel.cancel();
    auto digests = shared_digests(fixture.sets, {.cancel = &cancel});
    ASSERT_EQ(digests.size(), 1u);
    EXPECT_FALSE(digests[0].digest.has_value());
}

}  // namespace
}  // namespace pelmora::duplicates
