// The body scan's view of memory, for each width it is built for: a block
// of BLOCK body bytes classified into bit masks (its non-characters, and
// among them its space-run codes), and bytes copied with their
// translation.  Bit i of a mask stands for the block's byte i, in memory
// order, on any host.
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

typedef unsigned char v16 __attribute__((vector_size(16)));

inline v16 load16(const unsigned char* s) {
    v16 v;
    std::memcpy(&v, s, 16);
    return v;
}

inline std::uint64_t bits16(v16 flags) {
    return static_cast<unsigned>(_mm_movemask_epi8((__m128i)flags));
}

struct Sse2 {
    static constexpr unsigned BLOCK = 64;
    static constexpr unsigned BLANKS = 32;

    static std::uint64_t classify(const unsigned char* s, std::uint64_t* runs, std::uint64_t* ends) {
        std::uint64_t below32 = 0, run = 0, end = 0;
        for (unsigned k = 0; k < 4; ++k) {
            v16 v = load16(s + 16 * k);
            below32 |= bits16((v16)((v & 0xE0) == 0)) << (16 * k);
            run |= bits16((v16)(v == 0xE5)) << (16 * k);
            end |= bits16((v16)(v == 0) | (v16)(v == 0x1A)) << (16 * k);
        }
        *runs = run;
        *ends = end;
        return below32 | run;
    }
    static void translate(char* d, const unsigned char* s) {
        for (unsigned k = 0; k < 4; ++k) {
            v16 v = load16(s + 16 * k) ^ 0x1A;
            std::memcpy(d + 16 * k, &v, 16);
        }
    }
    static void blanks(char* d) {
        v16 b = v16{} + ' ';
        std::memcpy(d, &b, 16);
        std::memcpy(d + 16, &b, 16);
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

inline std::uint64_t bits32(v32 flags) {
    return static_cast<unsigned>(_mm256_movemask_epi8((__m256i)flags));
}

struct Avx2 {
    static constexpr unsigned BLOCK = 64;
    static constexpr unsigned BLANKS = 32;

    static std::uint64_t classify(const unsigned char* s, std::uint64_t* runs, std::uint64_t* ends) {
        v32 a = load32(s), b = load32(s + 32);
        std::uint64_t below32 = bits32((v32)((a & 0xE0) == 0)) | bits32((v32)((b & 0xE0) == 0)) << 32;
        *runs = bits32((v32)(a == 0xE5)) | bits32((v32)(b == 0xE5)) << 32;
        *ends = bits32((v32)(a == 0) | (v32)(a == 0x1A)) | bits32((v32)(b == 0) | (v32)(b == 0x1A)) << 32;
        return below32 | *runs;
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

// The widest block of the scans this build holds.
#if defined(__x86_64__) && defined(__SSE2__)
constexpr unsigned WIDEST = 64;
#else
constexpr unsigned WIDEST = Word::BLOCK;
#endif

}  // namespace
}  // namespace lanes
