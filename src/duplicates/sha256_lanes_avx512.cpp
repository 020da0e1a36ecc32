// Sixteen SHA-256 compressions side by side with AVX-512F. Each lane's block
// is loaded from its own buffer, so a lane can be at any point of its
// message, and the sixteen blocks are transposed into word vectors (a gather
// per word cost a third of the time); lanes that have run out of blocks
// compute on zeros and keep their chaining values.
#include <immintrin.h>

#include "duplicates/sha256_lanes_kernels.hpp"

// GCC 12 reads the rotate and shift intrinsics' deliberately undefined
// pass-through operand as a use before initialisation.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace pelmora::duplicates::lanes {
namespace {

using V = __m512i;

#define PELMORA_AVX512 __attribute__((target("avx512f"), always_inline)) inline

PELMORA_AVX512 V add(V a, V b) {
    return _mm512_add_epi32(a, b);
}

// Bitwise choice by the immediate's truth table, one instruction for the
// three-input functions of the rounds.
template <int Table>
PELMORA_AVX512 V logic(V a, V b, V c) {
    return _mm512_ternarylogic_epi32(a, b, c, Table);
}

template <int N>
PELMORA_AVX512 V ror(V x) {
    return _mm512_ror_epi32(x, N);
}

// Without AVX512BW there is no byte shuffle: take each byte from one of the
// two 8-bit rotations.
PELMORA_AVX512 V byte_swap(V x) {
    return logic<0xCA>(_mm512_set1_epi32(0x00FF00FF), _mm512_rol_epi32(x, 8), ror<8>(x));
}

// Rows (one lane's block each) to columns (one word of every lane), in
// place: pairs of 32-bit words, then of 64-bit words, then 128-bit quarters.
PELMORA_AVX512 void transpose(V* r) {
    for (int g = 0; g < 16; g += 4) {
        V lo01 = _mm512_unpacklo_epi32(r[g], r[g + 1]), hi01 = _mm512_unpackhi_epi32(r[g], r[g + 1]);
        V lo23 = _mm512_unpacklo_epi32(r[g + 2], r[g + 3]), hi23 = _mm512_unpackhi_epi32(r[g + 2], r[g + 3]);
        r[g] = _mm512_unpacklo_epi64(lo01, lo23);
        r[g + 1] = _mm512_unpackhi_epi64(lo01, lo23);
        r[g + 2] = _mm512_unpacklo_epi64(hi01, hi23);
        r[g + 3] = _mm512_unpackhi_epi64(hi01, hi23);
    }
    // Now quarter q of r[4 * g + m] holds word 4 * q + m of lanes 4 * g to 4 * g + 3.
    V out[16];
    for (int m = 0; m < 4; ++m) {
        V even_low = _mm512_shuffle_i32x4(r[m], r[4 + m], 0x88),
          odd_low = _mm512_shuffle_i32x4(r[m], r[4 + m], 0xDD);
        V even_high = _mm512_shuffle_i32x4(r[8 + m], r[12 + m], 0x88);
        V odd_high = _mm512_shuffle_i32x4(r[8 + m], r[12 + m], 0xDD);
        out[m] = _mm512_shuffle_i32x4(even_low, even_high, 0x88);
        out[8 + m] = _mm512_shuffle_i32x4(even_low, even_high, 0xDD);
        out[4 + m] = _mm512_shuffle_i32x4(odd_low, odd_high, 0x88);
        out[12 + m] = _mm512_shuffle_i32x4(odd_low, odd_high, 0xDD);
    }
    for (int t = 0; t < 16; ++t) r[t] = byte_swap(out[t]);
}

PELMORA_AVX512 V word(V* w, int t) {
    if (t >= 16) {
        V w15 = w[(t - 15) & 15];
        V w2 = w[(t - 2) & 15];
        V s0 = logic<0x96>(ror<7>(w15), ror<18>(w15), _mm512_srli_epi32(w15, 3));
        V s1 = logic<0x96>(ror<17>(w2), ror<19>(w2), _mm512_srli_epi32(w2, 10));
        w[t & 15] = add(add(w[t & 15], s0), add(w[(t - 7) & 15], s1));
    }
    return add(w[t & 15], _mm512_set1_epi32(static_cast<int>(kRoundConstants[t])));
}

PELMORA_AVX512 void round(V a, V b, V c, V& d, V e, V f, V g, V& h, V kw) {
    V t1 = add(add(h, logic<0x96>(ror<6>(e), ror<11>(e), ror<25>(e))), add(logic<0xCA>(e, f, g), kw));
    d = add(d, t1);
    h = add(t1, add(logic<0x96>(ror<2>(a), ror<13>(a), ror<22>(a)), logic<0xE8>(a, b, c)));
}

#undef PELMORA_AVX512

}  // namespace

__attribute__((target("avx512f"))) void compress_avx512(ChainingValues& cv, const unsigned char* base,
                                                        const uint32_t* offsets, const uint32_t* blocks) {
    uint32_t most = 0;
    for (int i = 0; i < 16; ++i) most = blocks[i] > most ? blocks[i] : most;

    V h[8];
    for (int j = 0; j < 8; ++j) h[j] = _mm512_load_si512(cv.h[j]);
    const V count = _mm512_loadu_si512(blocks);
    V w[16];
    for (uint32_t block = 0; block < most; ++block) {
        const __mmask16 active = _mm512_cmpgt_epu32_mask(count, _mm512_set1_epi32(static_cast<int>(block)));
        for (int i = 0; i < 16; ++i) {
            w[i] =
                _mm512_loadu_si512(block < blocks[i] ? base + offsets[i] + 64 * size_t{block} : kZeroBlock);
        }
        transpose(w);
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
        for (int j = 0; j < 8; ++j) h[j] = _mm512_mask_add_epi32(h[j], active, h[j], out[j]);
    }
    for (int j = 0; j < 8; ++j) _mm512_store_si512(cv.h[j], h[j]);
}

}  // namespace pelmora::duplicates::lanes
