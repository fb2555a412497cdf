// The body stage's decoding of buffered bytes into listing and progress
// text: whole blocks at a time where a block and its worst case fit
// (scan_blocks, here, over the lanes of lanes.h), one byte at a time
// elsewhere (scan_bytes, in body.cpp).  The body stage owns the buffers
// and hands them over in a Scan.
#pragma once

#include "countdown.h"
#include "lanes.h"

#include <cstddef>
#include <cstdint>

// Where decoding stands.  Plain data, passed between the body stage and
// the block scan's file.
struct Scan {
    const unsigned char* next;           // the next byte to decode
    const unsigned char* counted_end;    // the bytes that the count covers end here
    const unsigned char* buffered_end;   // the buffered bytes end here, at counted_end or after
    // The count left at the buffer's first byte, start; at `next` it is
    // this less next - start.
    const unsigned char* start;
    std::int64_t left_at_start;
    char* listing;        // where the next listing byte goes
    char* listing_end;    // the end of the listing buffer
    bool listing_far;     // the listing buffer was last read by another processor
    char* progress;       // where the next progress text goes
    char* progress_end;   // the end of the room reserved for it
    Countdown count;      // the last value shown
};

// What decoding `bytes` body bytes may need: in the listing, at most 255
// blanks for each two of them, and stores that reach up to 128 bytes
// further; in the progress text, at most 24 bytes for each.
constexpr std::size_t listing_room(std::size_t bytes) { return (bytes + 1) / 2 * 255 + 128; }
constexpr std::size_t progress_room(std::size_t bytes) { return bytes * 24 + 64; }

// The most bytes one step of either scan decodes: a block of the widest
// scan built, or as many one at a time; and the rooms made for a step.
constexpr std::size_t STEP = lanes::WIDEST;
constexpr std::size_t LISTING_ROOM = listing_room(STEP);
constexpr std::size_t PROGRESS_ROOM = progress_room(STEP);

// A scan over whole blocks: `scan` decodes while blocks of `block` bytes
// and the rooms for them fit.  This build holds each where the host and
// the compiler have it (else `scan` is null).
struct BlockScan {
    void (*scan)(Scan&);
    unsigned block;
};
extern const BlockScan SSE2_SCAN;

// The bytes of a block that are the counts of space runs: each run code
// that is no count itself makes the byte after it one.  `first` is 1 when
// the block's first byte is the count of a run coded just before it.  A
// stretch of run codes alternates code, count, code...; the subtraction
// carries each stretch's start along it, so that the even and odd places
// of all stretches come out at once.
inline std::uint64_t run_counts(std::uint64_t runs, std::uint64_t first) {
    constexpr std::uint64_t ODD = 0xAAAAAAAAAAAAAAAA;
    const std::uint64_t codes = runs & ~first;
    const std::uint64_t codes_and_counts = (((codes << 1) | ODD) - codes) ^ ODD;
    return codes_and_counts ^ (runs | first);
}

// What a non-character stores at its place, by the bytes it takes: a line
// end (or a dropped code, whose stores the next ones overwrite) one, a run
// two.
struct Stores {
    char at[3][lanes::BLANKS];
    constexpr Stores() : at() {
        for (unsigned k = 0; k < lanes::BLANKS; ++k) at[1][k] = at[2][k] = ' ';
        at[1][0] = '\r';
        at[1][1] = '\n';
    }
};
// Aligned to its vectors, as the compiler cannot assume of a shared
// definition: the copies from it are aligned loads.
alignas(32) inline constexpr Stores STORES;

// The last place, as an offset from start, where a block of `width`
// bytes and the rooms for it may start: within the bytes that the count
// covers, and a block and a byte before the buffered bytes end, since the
// bytes stored again after a non-character reach into the next block.
inline std::ptrdiff_t last_block(const Scan& scan, std::ptrdiff_t width) {
    const std::ptrdiff_t counted = scan.counted_end - scan.start - width;
    const std::ptrdiff_t buffered = scan.buffered_end - scan.start - 2 * width - 1;
    return counted < buffered ? counted : buffered;
}

// The bits set in x, in a few instructions where the processor may have
// none for it (x86-64's baseline has none: the compiler would call out).
inline unsigned bit_count(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<unsigned>((x * 0x0101010101010101) >> 56);
}

// Below this many non-characters in a block, each is given the rest of the
// block translated, with no test of how many characters come before it:
// in blocks of long lines the test would go either way.  No more than
// three: blocks of short lines hold some three to six, and the count's own
// test would go either way among them.
constexpr unsigned FEW = 3;

// From this many non-characters on, a block's listing is stored in one
// pass (the lanes' place()) rather than a non-character at a time.
constexpr unsigned DENSE = 16;

// Stores the listing of the block at `in`, classified in k, at `out`, from
// its byte `skip` on (skip is 1 where the first byte is the count of the
// last block's run).  Each non-character is handled once: the characters
// before it are stored translated, straight from `in` (32 bytes, 64 where
// there are more than 32 of them: the rest of the stores are overwritten
// by the ones after), then the stores of its kind.  The characters after
// the last are the block's translation from there.  The work so follows
// the bytes: a block of non-characters costs a few stores each, not a
// block's translation each.  Leaves `out` where that last translation
// starts; gives the place in the block where it starts, past the block's
// end where a run's code ends it.
template <class L>
inline std::size_t store_listing(const typename L::Kinds& k, std::uint64_t counts, const unsigned char* in,
                                 std::size_t skip, char*& listing) {
    const std::uint64_t all = k.mask & ~counts;
    // Counted every time: a test that spared the count would go either way
    // in blocks of short lines, and be mispredicted half of the time.
    const unsigned count = bit_count(all);
    if (count >= DENSE) {
        listing += L::place(in, k, counts, listing);
        return L::BLOCK + ((k.runs & ~counts) >> (L::BLOCK - 1));
    }
    // A copy that no store to the listing can touch, kept in a register.
    char* out = listing;
    std::size_t at = skip;   // the block's bytes before this are done
    for (std::uint64_t codes = all; codes; codes &= codes - 1) {
        const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(codes));
        L::translate_half(out, in + at);
        if (count < FEW || i - at > L::BLOCK / 2) L::translate_half(out + L::BLOCK / 2, in + at + L::BLOCK / 2);
        out += i - at;
        const unsigned n = k.adds[i], taken = k.takes[i];
        L::copy(out, STORES.at[taken]);
        if (n > lanes::BLANKS)
            for (unsigned b = lanes::BLANKS; b < n; b += lanes::BLANKS) L::blanks(out + b);
        out += n;
        at = i + taken;
    }
    L::translate(out, in + at);
    listing = out;
    return at;
}

// The last three digits of a count of 1000 or more and the end of its
// text, " \r", in one 8-byte copy for each value of them (the three bytes
// after are zeros, which the next text overwrites).  Entry j holds 999 - j,
// so that the line ends of a block, whose counts go down as their places
// go up, find theirs at their place from the entry of its first byte.
struct LastDigits {
    char at[1000][8];
    constexpr LastDigits() : at() {
        for (unsigned j = 0; j < 1000; ++j) {
            const unsigned n = 999 - j;
            at[j][0] = static_cast<char>('0' + n / 100);
            at[j][1] = static_cast<char>('0' + n / 10 % 10);
            at[j][2] = static_cast<char>('0' + n % 10);
            at[j][3] = ' ';
            at[j][4] = '\r';
        }
    }
};
alignas(64) inline constexpr LastDigits LAST_DIGITS;

// The counts from 1000 up and below 10^11 as the block scan shows most of
// them: the text of the count's thousands, kept from line end to line
// end, and LAST_DIGITS' entry for the rest.  A thousand's counts all have
// as many digits, and a block's line ends lie within 64 counts, so most
// blocks' line ends take two stores each and no test at all.
struct Thousands {
    std::int64_t top;        // the last count of the thousand, 999 more than a multiple of 1000
    std::uint64_t digits;    // the thousands' digits, as countdown_digits() gives them
    std::uint64_t text;      // their text, as it is stored
    std::size_t length;      // the length of a count's whole text
};

// A thousand that no count lies in, before the first is worked out.
constexpr Thousands NO_THOUSAND = {INT64_MIN / 2, 0, 0, 0};
constexpr std::int64_t THOUSANDS_END = 100000000000;

// Moves t to the count v, from 1000 up and below THOUSANDS_END: the next
// thousand down takes one off the digits, any other is worked out afresh.
inline void thousands_to(Thousands& t, std::int64_t v) {
    const std::int64_t top = v - v % 1000 + 999;
    std::uint64_t d;
    if (top == t.top - 1000) {
        d = t.digits - 1;
        d -= ((d >> 7) & DIGIT_ONES) * 0xF6;
    } else {
        d = countdown_digits(static_cast<std::uint64_t>(v / 1000));
    }
    // The thousands are 1 or more: their digits are never all zeros.
    const unsigned zeros = static_cast<unsigned>(__builtin_clzll(d)) / 8;
    std::uint64_t text = d | DIGIT_ONES * '0';
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    text <<= 8 * zeros;
#else
    text = __builtin_bswap64(text) >> 8 * zeros;
#endif
    t = {top, d, text, 8 - zeros + 5};
}

// Stores at p the text of the count of t's thousand whose last digits
// are `last`, LAST_DIGITS' entry; moves p past it.
inline void thousands_store(const Thousands& t, const char* last, char*& p) {
    std::memcpy(p, &t.text, 8);
    std::memcpy(p + t.length - 5, last, 8);
    p += t.length;
}

// Stores at `progress` the count shown after each line end of a block:
// bit i of `ends` stands for a line end at its byte i, and `after` is the
// count after a line end at its first byte.  Where the block's counts all
// lie in the thousand of `th`, each line end takes its two stores; else
// each is looked at on its own, a new thousand is worked out where it
// falls in none, and a count outside the thousands' range moves `count`
// to it as the byte scan does.  Only that last way touches `count`, in
// memory: its value and digits stay the pair that they were, which is all
// that its next step needs, however many counts were shown the other way.
inline void store_progress(std::uint64_t ends, std::int64_t after, Countdown& count, Thousands& th,
                           char*& progress) {
    char* t = progress;
    // The entry of a line end at the block's first byte.
    const std::uint64_t first = static_cast<std::uint64_t>(th.top - after);
    if (__builtin_expect(first < 1000 - 63, 1)) {
        const char(*const at)[8] = LAST_DIGITS.at + first;
        for (std::uint64_t m = ends; m; m &= m - 1)
            thousands_store(th, at[static_cast<unsigned>(__builtin_ctzll(m))], t);
    } else {
        for (std::uint64_t m = ends; m; m &= m - 1) {
            const std::int64_t v = after - __builtin_ctzll(m);
            if (v >= 1000 && v < THOUSANDS_END) {
                if (static_cast<std::uint64_t>(th.top - v) >= 1000) thousands_to(th, v);
                thousands_store(th, LAST_DIGITS.at[th.top - v], t);
            } else {
                countdown_to(count, v);
                t += countdown_text(count, t);
            }
        }
    }
    progress = t;
}

// Decodes whole blocks while a block, the block after it and the rooms
// allow.  Each block is classified into masks of its non-characters and
// what each would store, and stored translated; then each non-character
// in turn, whatever its kind, is given the same stores -- a line end, or
// blanks -- and the rest of the block is stored again after what counts
// of them.  The progress text of the block's line ends is stored in a loop
// of its own: a branch on the kind of each non-character would be
// mispredicted as often as not.
template <class L>
void scan_blocks(Scan& scan) {
    constexpr unsigned B = L::BLOCK;
    static_assert(B <= STEP, "a block fits the rooms made for it");
    Scan c = scan;   // a copy that no store to the listing can touch
    const unsigned char* in = c.next;
    char* out = c.listing;
    const std::ptrdiff_t last = last_block(c, B);
    if (last < in - c.start) return;
    const unsigned char* const in_last = c.start + last;
    char* const out_last = c.listing_end - listing_room(B);
    char* const progress_last = c.progress_end - progress_room(B);
    char* progress = c.progress;
    Thousands thousands = NO_THOUSAND;
    std::size_t skip = 0;   // the block's first byte is the count of the last block's run
    // The count after a line end at the block's first byte.
    std::int64_t after = c.left_at_start - 1 - (in - c.start);
    // Each line of a listing buffer far away is asked for a kilobyte ahead
    // of the stores, once; those that a long space run stored meanwhile
    // are not.
    std::uintptr_t asked = reinterpret_cast<std::uintptr_t>(out);
    while (in <= in_last && out <= out_last && progress <= progress_last) {
        if (c.listing_far) {
            const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(out);
            if (asked < here) asked = here;
            for (; asked < here + 1024; asked += 64) L::will_store(asked);
        }
        typename L::Kinds k;
        L::classify(in, k);
        const std::uint64_t counts = run_counts(k.runs, skip);
        const std::size_t at = store_listing<L>(k, counts, in, skip, out);
        store_progress(k.ends & ~counts, after, scan.count, thousands, progress);
        const std::size_t done = at < B ? at : B;
        out += B - done;
        skip = at - done;   // 1 when the last byte was a run's code
        in += B;
        after -= B;
    }
    c.next = in + skip;
    c.listing = out;
    c.progress = progress;
    c.count = scan.count;
    scan = c;
}
