/*
 * Sha256Lanes copies each lane's bytes into that lane's own stretch of one shared buffer. run()
 * hands every lane's whole 64-byte blocks to the AVX-512 or AVX2 kernel at once, which advances
 * per-lane chaining values kept in State. Partial blocks stay buffered and move to the front of
 * the stretch after each run. end() writes the SHA-256 padding into the buffer, and finish()
 * hashes what remains and reads the chaining values out big-endian. Under kSingle no State is made
 * and each call goes to a libcrypto Sha256 for the lane.
 */
#include "duplicates/sha256_lanes.hpp"

#include <algorithm>
#include <cstring>

#include "duplicates/sha256_lanes_kernels.hpp"

namespace pelmora::duplicates {

namespace {

constexpr size_t kChunk = 64 * 1024;
// Two chunks, so a caller who feeds every lane before run() never makes a
// lane spill over early, even with a partial block left from the last run.
constexpr size_t kLaneCapacity = 2 * kChunk;
// Room past the capacity for the final padding (at most 72 bytes).
constexpr size_t kLaneStride = kLaneCapacity + 128;

}  // namespace

// One 32-bit word per lane: 512 / 32 = 16 lanes and 256 / 32 = 8.
size_t sha256_lane_width(Sha256Kernel kernel) {
    switch (kernel) {
        case Sha256Kernel::kAvx512:
            return 16;
        case Sha256Kernel::kAvx2:
            return 8;
        case Sha256Kernel::kSingle:
            return 1;
    }
    return 1;
}

bool sha256_kernel_supported(Sha256Kernel kernel) {
    switch (kernel) {
        case Sha256Kernel::kAvx512:
            // Checked on the running processor, so one binary can pick its kernel at run time.
            return __builtin_cpu_supports("avx512f");
        case Sha256Kernel::kAvx2:
            return __builtin_cpu_supports("avx2");
        case Sha256Kernel::kSingle:
            return true;
    }
    return false;
}

Sha256Kernel best_sha256_kernel() {
    for (Sha256Kernel k : {Sha256Kernel::kAvx512, Sha256Kernel::kAvx2}) {
        if (sha256_kernel_supported(k)) return k;
    }
    return Sha256Kernel::kSingle;
}

struct Sha256Lanes::State {
    lanes::ChainingValues cv;
    // One stride per lane; the kernels gather each lane's words from its own
    // stretch.
    std::unique_ptr<unsigned char[]> buffers;
};

// width_ reads kernel_, the kernel after the fallback, and not the argument; this works because
// members are initialised in declaration order.
Sha256Lanes::Sha256Lanes(Sha256Kernel kernel)
    : kernel_(sha256_kernel_supported(kernel) ? kernel : Sha256Kernel::kSingle),
      width_(sha256_lane_width(kernel_)),
      lanes_(width_) {
    if (kernel_ == Sha256Kernel::kSingle) {
        single_.resize(width_);
        return;
    }
    state_ = std::make_unique<State>();
    // For sixteen lanes, 16 × (131072 + 128) = 2,099,200 bytes.
    state_->buffers.reset(new unsigned char[width_ * kLaneStride]);
    for (size_t lane = 0; lane < width_; ++lane) reset(lane);
}

Sha256Lanes::~Sha256Lanes() = default;

unsigned char* Sha256Lanes::buffer(size_t lane) {
    return state_->buffers.get() + lane * kLaneStride;
}

void Sha256Lanes::reset(size_t lane) {
    lanes_[lane] = {};
    // Chaining values are stored word-major, h[word][lane], so a kernel loads each word of every
    // lane as one vector.
    for (int j = 0; j < 8; ++j) state_->cv.h[j][lane] = lanes::kInitialValues[j];
}

void Sha256Lanes::start(size_t lane) {
    if (kernel_ == Sha256Kernel::kSingle) {
        single_[lane] = Sha256();
        return;
    }
    reset(lane);
}

void Sha256Lanes::update(size_t lane, const void* data, size_t length) {
    if (kernel_ == Sha256Kernel::kSingle) {
        single_[lane].update(data, length);
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    Lane& l = lanes_[lane];
    while (length > 0) {
        // A full lane holds 2048 whole blocks because the capacity is a multiple of 64, so run()
        // empties it before the copy goes on.
        if (l.pending == kLaneCapacity) run();
        size_t n = std::min(length, kLaneCapacity - l.pending);
        std::memcpy(buffer(lane) + l.pending, bytes, n);
        l.pending += static_cast<uint32_t>(n);
        l.length += n;
        bytes += n;
        length -= n;
    }
}

void Sha256Lanes::run() {
    if (kernel_ == Sha256Kernel::kSingle) return;
    uint32_t offsets[lanes::kMaxLanes] = {};
    uint32_t blocks[lanes::kMaxLanes] = {};
    bool any = false;
    for (size_t lane = 0; lane < width_; ++lane) {
        offsets[lane] = static_cast<uint32_t>(lane * kLaneStride);
        // E.g. 200 pending bytes give 3 blocks, and 8 bytes wait for the next run.
        blocks[lane] = lanes_[lane].pending / 64;
        any = any || blocks[lane] > 0;
    }
    // With no whole block anywhere, the kernel pass would only compute on zero blocks.
    if (!any) return;
    if (kernel_ == Sha256Kernel::kAvx512) {
        lanes::compress_avx512(state_->cv, state_->buffers.get(), offsets, blocks);
    } else {
        lanes::compress_avx2(state_->cv, state_->buffers.get(), offsets, blocks);
    }
    for (size_t lane = 0; lane < width_; ++lane) {
        Lane& l = lanes_[lane];
        uint32_t done = blocks[lane] * 64;
        // The ranges may overlap, hence memmove; the partial block left, under 64 bytes, moves to
        // the front so later bytes append after it.
        std::memmove(buffer(lane), buffer(lane) + done, l.pending - done);
        l.pending -= done;
    }
}

void Sha256Lanes::end(size_t lane) {
    if (kernel_ == Sha256Kernel::kSingle) return;
    Lane& l = lanes_[lane];
    // Makes end() idempotent, so finish() after an explicit end() does not pad twice.
    if (l.ended) return;
    unsigned char* tail = buffer(lane);
    // E.g. a 3-byte message: 0x80 at offset 3, zeros up to 56, then 24 as eight big-endian bytes,
    // giving pending 64 and exactly one block.
    const uint64_t bits = l.length * 8;
    tail[l.pending++] = 0x80;
    while (l.pending % 64 != 56) tail[l.pending++] = 0;
    for (int i = 7; i >= 0; --i) tail[l.pending++] = static_cast<unsigned char>(bits >> (8 * i));
    l.ended = true;
}

Digest Sha256Lanes::finish(size_t lane) {
    if (kernel_ == Sha256Kernel::kSingle) {
        Digest digest = single_[lane].finish();
        single_[lane] = Sha256();
        return digest;
    }
    end(lane);
    // Padding makes this lane's pending bytes a multiple of 64, so one run leaves it at 0; other
    // lanes' whole blocks are hashed too, which changes only when their work happens.
    if (lanes_[lane].pending > 0) run();

    Digest digest{};
    for (int j = 0; j < 8; ++j) {
        uint32_t word = state_->cv.h[j][lane];
        // Each chaining word goes out most significant byte first, as SHA-256 requires.
        for (int i = 0; i < 4; ++i) digest[4 * j + i] = static_cast<unsigned char>(word >> (24 - 8 * i));
    }
    // Clears length, pending and ended and restores the initial values, so the lane takes a new
    // message without start().
    reset(lane);
    return digest;
}

}  // namespace pelmora::duplicates
