// The remaining count that the body stage shows after each line, as the
// text of "%ld \r".  Each value is the last one less a line's bytes, so the
// digits are kept from one value to the next and the line's length is
// subtracted from them, eight decimal digits at once in one 64-bit word;
// the text's layout is worked out again only when the count falls below
// a power of ten.
//
// Plain data and inline functions, for the scans of the body (scan.h),
// but for countdown_of().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The count and its digits, as countdown_of() sets them up.
struct Countdown {
    std::int64_t value;
    // The last eight digits of value's magnitude, one a byte, the most
    // significant in the top byte.
    std::uint64_t low;
    // Below this value the text has fewer digits, or the digits before
    // low's change: the layout is worked out afresh.
    std::int64_t floor;
    // The text: `head`'s first head_len bytes (a '-' and the digits before
    // low's), then low's digits from the zeros'th, then " \r" at tail;
    // length bytes in all.
    std::size_t head_len;
    std::size_t zeros;
    std::size_t tail;
    std::size_t length;
    char head[16];
};

// The count v and its text, worked out afresh: out of line, since it is
// seldom called.
Countdown countdown_of(std::int64_t v);

inline constexpr std::uint64_t DIGIT_ONES = 0x0101010101010101;

// x (below 10^8) as eight decimal digits, one a byte, most significant in
// the top byte: split into halves of four digits, each of those into two,
// and those into one, every lane at once.  The products stay inside their
// lanes.
inline std::uint64_t countdown_digits(std::uint64_t x) {
    std::uint64_t upper = x / 10000;
    std::uint64_t v = upper << 32 | (x - upper * 10000);
    std::uint64_t hundreds = ((v * 5243) >> 19) & 0x0000007F0000007F;   // n / 100 for n < 43699
    v += hundreds * (0x10000 - 100);
    std::uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000F;   // n / 10 for n < 179
    return v + tens * (0x100 - 10);
}

// The digits of 0 to 99, most lines' lengths, as countdown_digits() gives
// them.
struct ShortDigits {
    std::uint16_t of[100];
    constexpr ShortDigits() : of() {
        for (unsigned n = 0; n < 100; ++n) of[n] = static_cast<std::uint16_t>(n / 10 << 8 | n % 10);
    }
};
inline constexpr ShortDigits SHORT_DIGITS;

// Moves the count down to v where the text keeps its layout; false,
// changing nothing, where countdown_of() must work it out afresh.  The
// line's length comes off low's digits in one subtraction: a digit that
// goes below zero borrows from the next, as in the binary subtraction, and
// is left at 246 to 255, which the second subtraction (no borrows) turns
// into the digit plus 10 less 256.
inline bool countdown_step(std::int64_t& value, std::uint64_t& low, std::int64_t floor, std::int64_t v) {
    std::uint64_t less = static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(v);
    // A v above the last gives a `less` far above 10^8.
    if (v < floor || less >= 100000000) return false;
    // Most lines are shorter than 100 bytes: their digits are looked up,
    // and only longer ones take the arithmetic.
    std::uint64_t d = low - (__builtin_expect(less < 100, 1) ? SHORT_DIGITS.of[less] : countdown_digits(less));
    low = d - ((d >> 7) & DIGIT_ONES) * 0xF6;
    value = v;
    return true;
}

// Moves the count down to v.
inline void countdown_to(Countdown& c, std::int64_t v) {
    if (!countdown_step(c.value, c.low, c.floor, v)) c = countdown_of(v);
}

// Stores "%ld \r" of the count whose digits are `low` at t, within 24
// bytes, in the layout of c; gives its length.
inline std::size_t countdown_store(const Countdown& c, std::uint64_t low, char* t) {
    std::memcpy(t, c.head, 16);
    std::uint64_t text = low | DIGIT_ONES * '0';
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    text <<= 8 * c.zeros;
#else
    text = __builtin_bswap64(text) >> 8 * c.zeros;
#endif
    std::memcpy(t + c.head_len, &text, 8);
    std::memcpy(t + c.tail, " \r", 2);
    return c.length;
}

// Stores "%ld \r" of the count at t, within 24 bytes; gives its length.
inline std::size_t countdown_text(const Countdown& c, char* t) { return countdown_store(c, c.low, t); }
