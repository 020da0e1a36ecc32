// Eight SHA-256 compressions side by side with AVX2. Each lane's block is
// loaded from its own buffer, so a lane can be at any point of its message,
// and the eight blocks are transposed into word vectors (cheaper than a
// gather per word); lanes that have run out of blocks compute on zeros and
// keep their chaining values.
#include <immintrin.h>

#include "duplicates/sha256_lanes_kernels.hpp"

namespace pelmora::duplicates::lanes {
namespace {

using V = __m256i;

#define PELMORA_AVX2 __attribute__((target("avx2"), always_inline)) inline

PELMORA_AVX2 V add(V a, V b) {
    return _mm256_add_epi32(a, b);
}
PELMORA_AVX2 V x3(V a, V b, V c) {
    return _mm256_xor_si256(_mm256_xor_si256(a, b), c);
}

template <int N>
PELMORA_AVX2 V ror(V x) {
    return _mm256_or_si256(_mm256_srli_epi32(x, N), _mm256_slli_epi32(x, 32 - N));
}

PELMORA_AVX2 V byte_swap(V x) {
    const V order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                                     3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    return _mm256_shuffle_epi8(x, order);
}

// Eight rows (eight words of one lane each) to columns (one word of every
// lane), in place: pairs of 32-bit words, then of 64-bit words, then halves.
PELMORA_AVX2 void transpose(V* r) {
    for (int g = 0; g < 8; g += 4) {
        V lo01 = _mm256_unpacklo_epi32(r[g], r[g + 1]), hi01 = _mm256_unpackhi_epi32(r[g], r[g + 1]);
        V lo23 = _mm256_unpacklo_epi32(r[g + 2], r[g + 3]), hi23 = _mm256_unpackhi_epi32(r[g + 2], r[g + 3]);
        r[g] = _mm256_unpacklo_epi64(lo01, lo23);
        r[g + 1] = _mm256_unpackhi_epi64(lo01, lo23);
        r[g + 2] = _mm256_unpacklo_epi64(hi01, hi23);
        r[g + 3] = _mm256_unpackhi_epi64(hi01, hi23);
    }
    // Now half q of r[4 * g + m] holds word 4 * q + m of lanes 4 * g to 4 * g + 3.
    V out[8];
    for (int m = 0; m < 4; ++m) {
        out[m] = _mm256_permute2x128_si256(r[m], r[4 + m], 0x20);
        out[4 + m] = _mm256_permute2x128_si256(r[m], r[4 + m], 0x31);
    }
    for (int t = 0; t < 8; ++t) r[t] = byte_swap(out[t]);
}

PELMORA_AVX2 V word(V* w, int t) {
    if (t >= 16) {
        V w15 = w[(t - 15) & 15];
        V w2 = w[(t - 2) & 15];
        V s0 = x3(ror<7>(w15), ror<18>(w15), _mm256_srli_epi32(w15, 3));
        V s1 = x3(ror<17>(w2), ror<19>(w2), _mm256_srli_epi32(w2, 10));
        w[t & 15] = add(add(w[t & 15], s0), add(w[(t - 7) & 15], s1));
    }
    return add(w[t & 15], _mm256_set1_epi32(static_cast<int>(kRoundConstants[t])));
}

PELMORA_AVX2 void round(V a, V b, V c, V& d, V e, V f, V g, V& h, V kw) {
    V choice = _mm256_xor_si256(_mm256_and_si256(e, _mm256_xor_si256(f, g)), g);
    V majority = _mm256_or_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, _mm256_or_si256(a, b)));
    V t1 = add(add(h, x3(ror<6>(e), ror<11>(e), ror<25>(e))), add(choice, kw));
    d = add(d, t1);
    h = add(t1, add(x3(ror<2>(a), ror<13>(a), ror<22>(a)), majority));
}

#undef PELMORA_AVX2

}  // namespace

__attribute__((target("avx2"))) void compress_avx2(ChainingValues& cv, const unsigned char* base,
                                                   const uint32_t* offsets, const uint32_t* blocks) {
    uint32_t most = 0;
    for (int i = 0; i < 8; ++i) most = blocks[i] > most ? blocks[i] : most;

    V h[8];
    for (int j = 0; j < 8; ++j) h[j] = _mm256_load_si256(reinterpret_cast<const V*>(cv.h[j]));
    const V count = _mm256_loadu_si256(reinterpret_cast<const V*>(blocks));
    V w[16];
    for (uint32_t block = 0; block < most; ++block) {
        // Counts stay far below 2^31, so the signed comparison is exact.
        const V active = _mm256_cmpgt_epi32(count, _mm256_set1_epi32(static_cast<int>(block)));
        for (int i = 0; i < 8; ++i) {
            const unsigned char* p = block < blocks[i] ? base + offsets[i] + 64 * size_t{block} : kZeroBlock;
            w[i] = _mm256_loadu_si256(reinterpret_cast<const V*>(p));
            w[8 + i] = _mm256_loadu_si256(reinterpret_cast<const V*>(p + 32));
        }
        transpose(w);
        transpose(w + 8);
        V a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        // Unrolled whole, so the schedule's ring indices are constants and its
        // words can stay in registers.
#pragma GCC unroll 8
        for (int t = 0; t < 64; t += 8) {
            round(a, b, c, d, e, f, g, k, word(w, t));
            round(k, a, b, c, d, e, f, g, word(w, t + 1));
            round(g, k, a, b, c, d, e, f, word(w, t + 2));
            round(f, g, k, a, b, c, d, e, word(w, t + 3));
            round(e, f, g, k, a, b, c, d, word(w, t + 4));
            round(d, e, f, g, k, a, b, c, word(w, t + 5));
            round(c, d, e, f, g, k, a, b, word(w, t + 6));
            round(b, c, d, e, f, g, k, a, word(w, t + 7));
        }
        const V out[8] = {a, b, c, d, e, f, g, k};
        for (int j = 0; j < 8; ++j) h[j] = _mm256_blendv_epi8(h[j], add(h[j], out[j]), active);
    }
    for (int j = 0; j < 8; ++j) _mm256_store_si256(reinterpret_cast<V*>(cv.h[j]), h[j]);
}

}  // namespace pelmora::duplicates::lanes
