// The body scan's view of memory, for each width it is built for: a block
// of BLOCK body bytes classified into bit masks (its non-characters, and
// among them its space-run codes and its line-end codes), and bytes copied
// with their translation.  Bit i of a mask stands for the block's byte i,
// in memory order, on any host.
//
//   Word   eight bytes in a 64-bit integer: any host, either byte order
//   Sse2   64 bytes in four 16-byte vectors (x86-64's baseline)
//   Avx2   64 bytes in two 32-byte vectors (x86-64, in a file built for AVX2)
//
// Everything here has internal linkage: the file built for AVX2 must not
// lend its instructions to a function that the rest of the program calls.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace lanes {
namespace {

constexpr std::uint64_t ONES = 0x0101010101010101;
constexpr std::uint64_t LOW7 = ONES * 0x7F;
constexpr std::uint64_t HIGH = ONES * 0x80;

// Table sends every byte from 32 up but the space-run code 0xE5 to itself
// XOR 0x1A, a character; every other byte to a value below 32.  These give
// the top bit of each byte of w that is below 32, and of each that is 0xE5.
// No sum carries from one byte into the next, so every byte's bit is
// exact, whichever end of the word is first.
inline std::uint64_t word_below32(std::uint64_t w) {
    // (b & 0x7F) + 0x60 reaches 0x80 exactly when b & 0x7F is 32 or more.
    return ~(((w & LOW7) + ONES * 0x60) | w) & HIGH;
}
// The top bit of each byte of w that is zero: then neither the byte nor
// (b & 0x7F) + 0x7F has its top bit.
inline std::uint64_t word_zeros(std::uint64_t w) {
    return ~(((w & LOW7) + LOW7) | w) & HIGH;
}
inline std::uint64_t word_runs(std::uint64_t w) { return word_zeros(w ^ ONES * 0xE5); }
inline std::uint64_t word_ends(std::uint64_t w) { return word_zeros(w) | word_zeros(w ^ ONES * 0x1A); }

// The eight top bits of `flags` gathered into bits 0..7, the first byte in
// memory in bit 0.  Each partial product lands on a bit of its own, so
// nothing carries.
inline unsigned gather_little(std::uint64_t flags) {
    return static_cast<unsigned>(((flags >> 7) * 0x0102040810204080) >> 56);
}
inline unsigned gather_big(std::uint64_t flags) {
    return static_cast<unsigned>(((flags >> 7) * 0x8040201008040201) >> 56);
}

struct Word {
    static constexpr unsigned BLOCK = 8;
    static constexpr unsigned BLANKS = 16;   // blanks() stores this many

    // The block's non-characters; *runs gets its space-run codes and
    // *ends its line-end codes.
    static std::uint64_t classify(const unsigned char* s, std::uint64_t* runs, std::uint64_t* ends) {
        std::uint64_t w;
        std::memcpy(&w, s, 8);
        std::uint64_t below32 = word_below32(w), run = word_runs(w), end = word_ends(w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        *runs = gather_big(run);
        *ends = gather_big(end);
        return gather_big(below32 | run);
#else
        *runs = gather_little(run);
        *ends = gather_little(end);
        return gather_little(below32 | run);
#endif
    }
    static void translate(char* d, const unsigned char* s) {
        std::uint64_t w;
        std::memcpy(&w, s, 8);
        w ^= ONES * 0x1A;
        std::memcpy(d, &w, 8);
    }
    static void blanks(char* d) {
        std::uint64_t b = ONES * ' ';
        std::memcpy(d, &b, 8);
        std::memcpy(d + 8, &b, 8);
    }
};

#if defined(__x86_64__) && defined(__SSE2__)

// A block in vectors of W bytes, 16 (SSE2) or 32 (AVX2): the same code for
// either width, which the compiler gives the width's instructions.
template <unsigned W>
struct Vectors {
    static constexpr unsigned BLOCK = 64;
    static constexpr unsigned BLANKS = 32;
    typedef unsigned char v __attribute__((vector_size(W)));

    static v load(const unsigned char* s) {
        v x;
        std::memcpy(&x, s, W);
        return x;
    }
    // The top bit of each byte, one bit a byte.
    static std::uint64_t bits(v flags) {
        if constexpr (W == 16)
            return static_cast<unsigned>(_mm_movemask_epi8((__m128i)flags));
        else
            return static_cast<unsigned>(_mm256_movemask_epi8((__m256i)flags));
    }

    static std::uint64_t classify(const unsigned char* s, std::uint64_t* runs, std::uint64_t* ends) {
        std::uint64_t below32 = 0, run = 0, end = 0;
        for (unsigned k = 0; k < BLOCK / W; ++k) {
            v x = load(s + W * k);
            below32 |= bits((v)((x & 0xE0) == 0)) << (W * k);
            run |= bits((v)(x == 0xE5)) << (W * k);
            end |= bits((v)(x == 0) | (v)(x == 0x1A)) << (W * k);
        }
        *runs = run;
        *ends = end;
        return below32 | run;
    }
    static void translate(char* d, const unsigned char* s) {
        for (unsigned k = 0; k < BLOCK / W; ++k) {
            v x = load(s + W * k) ^ 0x1A;
            std::memcpy(d + W * k, &x, W);
        }
    }
    static void blanks(char* d) {
        v b = v{} + ' ';
        for (unsigned k = 0; k < BLANKS / W; ++k) std::memcpy(d + W * k, &b, W);
    }
};

using Sse2 = Vectors<16>;
#if defined(__AVX2__)
using Avx2 = Vectors<32>;
#endif

#endif

// The widest block of the scans this build holds.
#if defined(__x86_64__) && defined(__SSE2__)
constexpr unsigned WIDEST = 64;
#else
constexpr unsigned WIDEST = Word::BLOCK;
#endif

}  // namespace
}  // namespace lanes
