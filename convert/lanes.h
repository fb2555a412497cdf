// The body scan's view of memory, for each width it is built for: a block
// of BLOCK body bytes classified into a bit mask, and bytes copied with
// their translation.  Bit i of a mask stands for the block's byte i, in
// memory order, on any host.
//
//   Word   eight bytes in a 64-bit integer: any host, either byte order
//   Sse2   four 16-byte vectors (x86-64's baseline)
//   Avx2   two 32-byte vectors (x86-64, in a file built for AVX2)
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
// XOR 0x1A, a character; every other byte to a value below 32.  This gives
// the top bit of each byte of w that is below 32 or 0xE5.  No sum carries
// from one byte into the next, so every byte's bit is exact, whichever end
// of the word is first.
inline std::uint64_t word_flags(std::uint64_t w) {
    // (b & 0x7F) + 0x60 reaches 0x80 exactly when b & 0x7F is 32 or more.
    std::uint64_t below32 = ~(((w & LOW7) + ONES * 0x60) | w) & HIGH;
    // x's byte is zero exactly when b is 0xE5: then neither x nor
    // (x & 0x7F) + 0x7F has its top bit.
    std::uint64_t x = w ^ ONES * 0xE5;
    std::uint64_t run = ~(((x & LOW7) + LOW7) | x) & HIGH;
    return below32 | run;
}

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

    static std::uint64_t classify(const unsigned char* s) {
        std::uint64_t w;
        std::memcpy(&w, s, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return gather_big(word_flags(w));
#else
        return gather_little(word_flags(w));
#endif
    }
    static void translate(char* d, const unsigned char* s) {
        std::uint64_t w;
        std::memcpy(&w, s, 8);
        w ^= ONES * 0x1A;
        std::memcpy(d, &w, 8);
    }
    static void blanks(char* d) {
        std::memcpy(d, "                ", 16);
    }
};

#if defined(__x86_64__) && defined(__SSE2__)

typedef unsigned char v16 __attribute__((vector_size(16)));

inline v16 load16(const unsigned char* s) {
    v16 v;
    std::memcpy(&v, s, 16);
    return v;
}

// 0xFF for each byte below 32 or 0xE5, else 0.
inline v16 non_characters(v16 v) {
    return (v16)((v & 0xE0) == 0) | (v16)(v == 0xE5);
}

struct Sse2 {
    static constexpr unsigned BLOCK = 64;
    static constexpr unsigned BLANKS = 32;

    static std::uint64_t classify(const unsigned char* s) {
        std::uint64_t m = 0;
        for (unsigned k = 0; k < 4; ++k) {
            auto bits = static_cast<unsigned>(_mm_movemask_epi8((__m128i)non_characters(load16(s + 16 * k))));
            m |= static_cast<std::uint64_t>(bits) << (16 * k);
        }
        return m;
    }
    static void translate(char* d, const unsigned char* s) {
        for (unsigned k = 0; k < 4; ++k) {
            v16 v = load16(s + 16 * k) ^ 0x1A;
            std::memcpy(d + 16 * k, &v, 16);
        }
    }
    static void blanks(char* d) {
        std::memcpy(d, "                                ", 32);
    }
};

#endif

#if defined(__x86_64__) && defined(__AVX2__)

typedef unsigned char v32 __attribute__((vector_size(32)));

inline v32 load32(const unsigned char* s) {
    v32 v;
    std::memcpy(&v, s, 32);
    return v;
}

inline v32 non_characters(v32 v) {
    return (v32)((v & 0xE0) == 0) | (v32)(v == 0xE5);
}

struct Avx2 {
    static constexpr unsigned BLOCK = 64;
    static constexpr unsigned BLANKS = 32;

    static std::uint64_t classify(const unsigned char* s) {
        auto lo = static_cast<unsigned>(_mm256_movemask_epi8((__m256i)non_characters(load32(s))));
        auto hi = static_cast<unsigned>(_mm256_movemask_epi8((__m256i)non_characters(load32(s + 32))));
        return lo | static_cast<std::uint64_t>(hi) << 32;
    }
    static void translate(char* d, const unsigned char* s) {
        v32 a = load32(s) ^ 0x1A, b = load32(s + 32) ^ 0x1A;
        std::memcpy(d, &a, 32);
        std::memcpy(d + 32, &b, 32);
    }
    static void blanks(char* d) {
        v32 b = v32{} + ' ';
        std::memcpy(d, &b, 32);
    }
};

#endif

}  // namespace
}  // namespace lanes
