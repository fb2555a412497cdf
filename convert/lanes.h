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

#if (defined(__x86_64__) || defined(__wasm_simd128__)) && defined(__SSE2__)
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
    // Asks for the memory at `at` to be had for writing.  The listing is
    // built in a buffer that the writing thread, on another processor, read
    // last: each store that found it there would wait for the line to be
    // given up, one line at a time, where asked for ahead they come
    // together.
    static void will_store(std::uintptr_t at) {
#if defined(__x86_64__)
        asm volatile("prefetchw (%0)" ::"r"(at));
#else
        (void)at;
#endif
    }

    // The top bit of each byte, one bit a byte.
    static std::uint64_t bits(v flags) { return static_cast<unsigned>(_mm_movemask_epi8((__m128i)flags)); }

    // A block's non-characters (mask), among them its run codes and its
    // line ends, and for each byte what it adds to the listing and how many
    // bytes it would take were it a non-character: a run code, its count's
    // blanks and two; a line end, two and one; any other, none and one.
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
    // Bit j of `bits` (16 of them) as byte j of a vector, all ones where set.
    static __m128i expand(unsigned bits) {
        const __m128i select = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
        __m128i b = _mm_cvtsi32_si128(static_cast<int>(bits));
        b = _mm_unpacklo_epi8(b, b);    // b0 b0 b1 b1
        b = _mm_unpacklo_epi16(b, b);   // b0 four times, b1 four times
        b = _mm_unpacklo_epi32(b, b);   // b0 eight times, b1 eight times
        return _mm_cmpeq_epi8(_mm_and_si128(b, select), select);
    }

    // The listing of a block, classified in k, whose bytes `counts` are the
    // counts of runs, at d, in one pass for all its non-characters however
    // many: the place of each byte in the listing from the sums of what the
    // bytes before it add (a character one, a run's count none), blanks
    // over the whole, then each character and each line end at its place.  Gives the listing's length.  It costs a
    // block's sums and a store for each character or line end: where a
    // block holds many non-characters, less than their stores one by one.
    static std::size_t place(const unsigned char* s, const Kinds& k, std::uint64_t counts, char* d) {
        alignas(16) std::uint16_t at[BLOCK];
        const __m128i zero = _mm_setzero_si128();
        __m128i total = zero;   // what the bytes so far add, in every lane
        // The places of eight bytes that add `adds`, as 16-bit sums.
        auto sums = [&](__m128i adds, std::uint16_t* to) {
            __m128i sum = _mm_add_epi16(adds, _mm_slli_si128(adds, 2));
            sum = _mm_add_epi16(sum, _mm_slli_si128(sum, 4));
            sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_slli_si128(sum, 8), total));
            const __m128i places = _mm_sub_epi16(sum, adds);
            std::memcpy(to, &places, W);
            sum = _mm_shufflehi_epi16(sum, 0xFF);
            total = _mm_unpackhi_epi64(sum, sum);
        };
        const std::uint64_t chars = ~(k.mask | counts);
        for (unsigned i = 0; i < BLOCK / W; ++i) {
            __m128i adds;
            std::memcpy(&adds, k.adds + W * i, W);
            const __m128i one = _mm_and_si128(expand(static_cast<unsigned>(chars >> (W * i)) & 0xFFFF),
                                              _mm_set1_epi8(1));
            adds = _mm_or_si128(one, _mm_andnot_si128(expand(static_cast<unsigned>(counts >> (W * i)) & 0xFFFF), adds));
            sums(_mm_unpacklo_epi8(adds, zero), at + W * i);
            sums(_mm_unpackhi_epi8(adds, zero), at + W * i + W / 2);
        }
        const std::size_t length = static_cast<std::uint16_t>(_mm_cvtsi128_si32(total));
        for (std::size_t p = 0; p < length; p += BLANKS) blanks(d + p);
        for (std::uint64_t m = chars; m; m &= m - 1) {
            const unsigned j = static_cast<unsigned>(__builtin_ctzll(m));
            d[at[j]] = static_cast<char>(s[j] ^ 0x1A);
        }
        for (std::uint64_t m = k.ends & ~counts; m; m &= m - 1)
            std::memcpy(d + at[__builtin_ctzll(m)], "\r\n", 2);
        return length;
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
