// The block scan's view of memory on x86-64: a block of BLOCK body bytes
// in four of SSE2's 16-byte vectors (the baseline of every x86-64
// processor), classified into bit masks (its non-characters, and among
// them its space-run codes and its line-end codes), and bytes copied with
// their translation.  Bit i of a mask stands for the block's byte i, in
// memory order.
#pragma once

#include <cstdint>
#include <cstring>

namespace lanes {
// The blanks that one store of a scan makes.
inline constexpr unsigned BLANKS = 32;
}  // namespace lanes

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>

namespace lanes {

struct Sse2 {
    static constexpr unsigned BLOCK = 64;
    static constexpr unsigned W = 16;
    typedef unsigned char v __attribute__((vector_size(W)));

    static v load(const unsigned char* s) {
        v x;
        std::memcpy(&x, s, W);
        return x;
    }
    // The top bit of each byte, one bit a byte.
    static std::uint64_t bits(v flags) { return static_cast<unsigned>(_mm_movemask_epi8((__m128i)flags)); }

    // A block's non-characters (mask), among them its run codes and its
    // line ends, and for each byte what it would add to the listing and how
    // many bytes it would take were it a non-character: a run code, its
    // count's blanks and two; a line end, two and one; any other, none and
    // one.
    struct Kinds {
        std::uint64_t mask, runs, ends;
        unsigned char adds[BLOCK];
        unsigned char takes[BLOCK];
    };

    static void classify(const unsigned char* s, Kinds& k) {
        std::uint64_t below32 = 0, run = 0, end = 0;
        for (unsigned i = 0; i < BLOCK / W; ++i) {
            const v x = load(s + W * i), counts = load(s + W * i + 1) ^ 0x1A;
            const v is_run = (v)(x == 0xE5), is_end = (v)(x == 0) | (v)(x == 0x1A);
            below32 |= bits((v)((x & 0xE0) == 0)) << (W * i);
            run |= bits(is_run) << (W * i);
            end |= bits(is_end) << (W * i);
            const v adds = (counts & is_run) | (is_end & 2), takes = 1 - is_run;
            std::memcpy(k.adds + W * i, &adds, W);
            std::memcpy(k.takes + W * i, &takes, W);
        }
        k.runs = run;
        k.ends = end;
        k.mask = below32 | run;
    }
    // The translation of BLOCK bytes, or of half as many.
    static void translate(char* d, const unsigned char* s) {
        translate_half(d, s);
        translate_half(d + BLOCK / 2, s + BLOCK / 2);
    }
    static void translate_half(char* d, const unsigned char* s) {
        for (unsigned k = 0; k < BLOCK / 2 / W; ++k) {
            v x = load(s + W * k) ^ 0x1A;
            std::memcpy(d + W * k, &x, W);
        }
    }
    static void blanks(char* d) {
        v b = v{} + ' ';
        for (unsigned k = 0; k < BLANKS / W; ++k) std::memcpy(d + W * k, &b, W);
    }
    // BLANKS bytes from s to d.
    static void copy(char* d, const char* s) {
        for (unsigned k = 0; k < BLANKS / W; ++k) {
            v x;
            std::memcpy(&x, s + W * k, W);
            std::memcpy(d + W * k, &x, W);
        }
    }
};

// The widest block of the scans this build holds.
inline constexpr unsigned WIDEST = Sse2::BLOCK;

}  // namespace lanes
#else
namespace lanes {
// No block scan here: the byte scan's one byte.
inline constexpr unsigned WIDEST = 1;
}  // namespace lanes
#endif
