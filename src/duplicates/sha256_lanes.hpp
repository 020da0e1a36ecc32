#pragma once
// SHA-256 of several messages at once, one per SIMD lane (16 with AVX-512, 8
// with AVX2), for hashing many files whose reads go side by side. Each lane
// is an independent stream; lanes only share the vector the work runs on.
//
// How to drive it for throughput: the vector kernel runs over every lane
// that has whole blocks pending, and lanes with less pending sit idle for
// the rest of that run. So
//   1. feed every busy lane its next chunk with update() (64 KiB, or what is
//      left of its file);
//   2. call run();
//   3. for each lane whose file ended, take finish() and start() the next
//      file in that lane; then go on with 1.
// Lanes fed equal chunks keep the vector full; files of similar sizes side by
// side finish together. Each lane buffers up to two chunks (copied, so the
// caller's buffer may be reused at once; 2 MiB for sixteen lanes); feeding
// more runs the kernel by itself, and finish() runs it for whatever is still
// pending, so run() decides only when the work happens, never the digests.
// One object belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "duplicates/sha256.hpp"

namespace pelmora::duplicates {

// Which code computes the digests. kSingle is libcrypto, one message at a
// time (a width of 1), for processors without AVX2.
enum class Sha256Kernel { kAvx512, kAvx2, kSingle };

bool sha256_kernel_supported(Sha256Kernel kernel);
// The widest kernel this processor runs.
Sha256Kernel best_sha256_kernel();
// Messages a kernel hashes at once (1 for kSingle).
size_t sha256_lane_width(Sha256Kernel kernel);

class Sha256Lanes {
public:
    // An unsupported kernel gives kSingle (tests force each kernel in turn).
    explicit Sha256Lanes(Sha256Kernel kernel = best_sha256_kernel());
    ~Sha256Lanes();
    Sha256Lanes(const Sha256Lanes&) = delete;
    Sha256Lanes& operator=(const Sha256Lanes&) = delete;

    Sha256Kernel kernel() const { return kernel_; }
    size_t width() const { return width_; }

    // A new, empty message in this lane; whatever it held is dropped. Every
    // lane starts empty and is empty again after finish().
    void start(size_t lane);
    // Appends bytes to the lane's message; any length.
    void update(size_t lane, const void* data, size_t length);
    // Hashes the whole blocks pending in all lanes together.
    void run();
    // Closes the lane's message (appends its padding) without hashing it yet,
    // so the last blocks of several lanes go through one run(); nothing may
    // be appended afterwards. finish() closes a message not closed yet.
    void end(size_t lane);
    // The digest of the lane's message; the lane is empty again.
    Digest finish(size_t lane);

private:
    struct Lane {
        uint64_t length = 0;   // bytes of the message so far
        uint32_t pending = 0;  // bytes buffered, not yet hashed
        bool ended = false;    // padded, nothing more to come
    };
    struct State;

    unsigned char* buffer(size_t lane);
    void reset(size_t lane);

    Sha256Kernel kernel_;
    size_t width_;
    std::vector<Lane> lanes_;
    std::unique_ptr<State> state_;
    std::vector<Sha256> single_;  // kSingle only
};

}  // namespace pelmora::duplicates
