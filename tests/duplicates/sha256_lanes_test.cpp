// Every kernel of the multi-lane SHA-256 against libcrypto's digest: standard
// vectors, lengths around the block edges in all lanes at once, lanes that
// start, finish and are reused at different times, odd-sized pieces.
#include "duplicates/sha256_lanes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace pelmora::duplicates {
namespace {

using test::random_bytes;

std::string reference(const std::string& message) {
    Sha256 state;
    state.update(message.data(), message.size());
    return to_hex(state.finish());
}

std::string kernel_name(Sha256Kernel kernel) {
    switch (kernel) {
        case Sha256Kernel::kAvx512:
            return "Avx512";
        case Sha256Kernel::kAvx2:
            return "Avx2";
        case Sha256Kernel::kSingle:
            return "Single";
    }
    return "Unknown";
}

class Sha256LanesTest : public ::testing::TestWithParam<Sha256Kernel> {
protected:
    void SetUp() override {
        if (!sha256_kernel_supported(GetParam())) {
            GTEST_SKIP() << "this processor lacks the " << kernel_name(GetParam()) << " kernel";
        }
    }
    Sha256Lanes lanes_{GetParam()};
};

TEST_P(Sha256LanesTest, RunsTheKernelAskedForAtItsWidth) {
    EXPECT_EQ(lanes_.kernel(), GetParam());
    const size_t widths[] = {16, 8, 1};
    EXPECT_EQ(lanes_.width(), widths[static_cast<int>(GetParam())]);
}

// Each lane i takes messages[(i + shift) % n] for every shift, so each
// message passes through every lane with different neighbours; every other
// shift closes the messages before the run, so their last blocks go through
// the same run as the rest.
void expect_all_lanes_agree(Sha256Lanes& lanes, const std::vector<std::string>& messages) {
    for (size_t shift = 0; shift < messages.size(); ++shift) {
        for (size_t lane = 0; lane < lanes.width(); ++lane) {
            const std::string& m = messages[(lane + shift) % messages.size()];
            lanes.update(lane, m.data(), m.size());
            if (shift % 2 == 1) lanes.end(lane);
        }
        lanes.run();
        for (size_t lane = 0; lane < lanes.width(); ++lane) {
            const std::string& m = messages[(lane + shift) % messages.size()];
            EXPECT_EQ(to_hex(lanes.finish(lane)), reference(m))
                << "lane " << lane << ", " << m.size() << " bytes";
        }
    }
}

TEST_P(Sha256LanesTest, StandardVectorsInEveryLane) {
    expect_all_lanes_agree(lanes_,
                           {"", "abc", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                            "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnop"
                            "qklmnopqrlmnopqrsmnopqrstnopqrstu"});
    EXPECT_EQ(reference("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_P(Sha256LanesTest, LengthsAroundBlockEdgesSideBySide) {
    std::vector<std::string> messages;
    for (size_t n : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        messages.push_back(random_bytes(n, static_cast<unsigned>(n) + 7));
    }
    expect_all_lanes_agree(lanes_, messages);
}

// A caller's loop: a queue of files of mixed sizes, each lane fed pieces of
// odd sizes, the kernel run after some rounds only, a lane finished as soon
// as its message ends and given the next one; a start() mid-message drops
// what the lane held.
TEST_P(Sha256LanesTest, LanesStartAndFinishAtDifferentTimesAndAreReused) {
    std::mt19937 random(20);
    std::deque<std::string> queue;
    for (size_t n : {0, 3, 64, 65, 700, 4096, 65536, 65537, 200000, 300001}) {
        queue.push_back(random_bytes(n, static_cast<unsigned>(n)));
    }
    for (int i = 0; i < 40; ++i) queue.push_back(random_bytes(random() % 150000, 1000 + i));
    const size_t total = queue.size();

    struct Busy {
        std::string message;
        size_t fed = 0;
    };
    std::vector<std::optional<Busy>> lane(lanes_.width());
    size_t checked = 0;
    bool dropped = false;
    while (checked < total) {
        for (size_t i = 0; i < lane.size(); ++i) {
            if (!lane[i] && !queue.empty()) {
                lanes_.start(i);
                lane[i] = Busy{std::move(queue.front())};
                queue.pop_front();
                if (!dropped && lane[i]->message.size() > 1000) {
                    lanes_.update(i, "left over", 9);
                    lanes_.start(i);
                    dropped = true;
                }
            }
            if (!lane[i]) continue;
            Busy& b = *lane[i];
            size_t piece = std::min<size_t>(1 + random() % 70001, b.message.size() - b.fed);
            lanes_.update(i, b.message.data() + b.fed, piece);
            b.fed += piece;
        }
        if (random() % 2 == 0) lanes_.run();
        for (size_t i = 0; i < lane.size(); ++i) {
            if (lane[i] && lane[i]->fed == lane[i]->message.size()) {
                EXPECT_EQ(to_hex(lanes_.finish(i)), reference(lane[i]->message))
                    << "lane " << i << ", " << lane[i]->message.size() << " bytes";
                lane[i].reset();
                ++checked;
            }
        }
    }
    EXPECT_TRUE(dropped);
}

TEST_P(Sha256LanesTest, MebibytesOfRandomDataPerLane) {
    std::vector<std::string> messages;
    for (size_t i = 0; i < lanes_.width(); ++i) messages.push_back(random_bytes((1 << 20) + 17 * i, 50 + i));
    // Fed byte by byte for a short stretch, then in whole chunks with no
    // run() between: the lanes' buffers fill and run the kernel themselves.
    for (size_t i = 0; i < lanes_.width(); ++i) {
        for (size_t b = 0; b < 100; ++b) lanes_.update(i, &messages[i][b], 1);
    }
    for (size_t at = 100; at < messages[0].size() + 17 * lanes_.width(); at += 65536) {
        for (size_t i = 0; i < lanes_.width(); ++i) {
            if (at < messages[i].size()) {
                lanes_.update(i, messages[i].data() + at, std::min<size_t>(65536, messages[i].size() - at));
            }
        }
    }
    for (size_t i = 0; i < lanes_.width(); ++i) EXPECT_EQ(to_hex(lanes_.finish(i)), reference(messages[i]));
}

INSTANTIATE_TEST_SUITE_P(Kernels, Sha256LanesTest,
                         ::testing::Values(Sha256Kernel::kAvx512, Sha256Kernel::kAvx2, Sha256Kernel::kSingle),
                         [](const auto& info) { return kernel_name(info.param); });

}  // namespace
}  // namespace pelmora::duplicates
