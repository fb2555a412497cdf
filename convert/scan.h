// The body stage's decoding of buffered bytes into listing and progress
// text, shared by the scans: whole blocks at a time where
// a block and its worst case fit (scan_blocks), one byte at a time
// elsewhere (scan_bytes).  The body stage (body.cpp) owns the buffers and
// hands them over in a Scan.
#pragma once

#include "countdown.h"
#include "lanes.h"
#include "reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern const unsigned char Table[256];

// Where decoding stands.  Plain data, passed between the body stage and
// the block scan's file.
struct Scan {
    const unsigned char* q;      // the next byte to decode
    const unsigned char* stop;   // the bytes that the count covers end here
    const unsigned char* have;   // the buffered bytes end here, at stop or after
    // The remaining count is base less what was taken from s on.
    const unsigned char* s;
    std::int64_t base;
    char* p;       // where the next listing byte goes
    char* p_end;   // the end of the listing buffer
    char* e;       // where the next progress text goes
    char* e_end;
    Countdown count;   // the last value shown
};

// What decoding `bytes` body bytes may need: in the listing, at most 255
// blanks for each two of them, and stores that reach up to 128 bytes
// further; in the progress text, at most 24 bytes for each.
namespace {
constexpr std::size_t listing_room(std::size_t bytes) { return (bytes + 1) / 2 * 255 + 128; }
constexpr std::size_t progress_room(std::size_t bytes) { return bytes * 24 + 64; }
}  // namespace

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

namespace {

// n blanks at p, eight at a time: up to seven more are stored, which the
// rooms allow and later bytes overwrite.
inline void scan_blanks(char* p, unsigned n) {
    const std::uint64_t blanks = 0x2020202020202020;
    for (unsigned k = 0; k < n; k += 8) std::memcpy(p + k, &blanks, 8);
}

// After a line end at q: the count shown.
inline void scan_line_end(Scan& c, const unsigned char* q) {
    countdown_to(c.count, c.base - (q - c.s));
    c.e += countdown_text(c.count, c.e);
}

// The most that one byte stores: a space run's blanks with scan_blanks'
// stores past them, and a line end's progress text.
constexpr std::ptrdiff_t RUN_MOST = 256;
constexpr std::ptrdiff_t PROGRESS_TEXT = 24;
static_assert(LISTING_ROOM >= RUN_MOST && PROGRESS_ROOM >= PROGRESS_TEXT, "a step's rooms hold any one byte");

// Stores the characters from q on, translated, up to lim or the first
// byte that is none; gives that byte's value (0 at lim).
inline unsigned scan_characters(const unsigned char*& q, char*& p, const unsigned char* lim) {
#if defined(NGLIST_DOS)
    // Six instructions a byte, where the compiler's loop takes nine: the
    // addresses are those of the one segment, SI and DI.
    unsigned n = static_cast<unsigned>(lim - q), v = 0;
    asm("jcxz 3f\n"
        "1:\tlodsb\n\txlat\n\tcmpb $32, %%al\n\tjb 2f\n\tstosb\n\tloop 1b\n\tjmp 3f\n"
        "2:\tdec %%si\n"
        "3:"
        : "+S"(q), "+D"(p), "+c"(n), "+a"(v)
        : "b"(Table)
        : "cc", "memory");
    return n ? v & 0xFF : 0;
#else
    unsigned v = 0;
    while (q < lim && (v = Table[*q]) >= 32) {
        *p++ = static_cast<char>(v);
        ++q;
    }
    return q < lim ? v : 0;
#endif
}

// Decodes one byte at a time, a table look-up each, until the bytes that
// the count covers end or a byte finds too little room for what it
// stores (the caller makes room and calls again).  False when a space
// run's count lies past the buffered bytes, with q after its code.
inline bool scan_bytes(Scan& c) {
    const unsigned char* q = c.q;
    char* p = c.p;
    // Up to the next run, a byte stores at most two listing bytes.  A run
    // whose count lies past the count's end leaves q after stop.
    auto limit = [&c](const unsigned char* from, const char* to) {
        const std::ptrdiff_t fit = (c.p_end - to) / 2, left = c.stop - from;
        return from + (left < fit ? (left > 0 ? left : 0) : fit);
    };
    const unsigned char* lim = limit(q, p);
    bool whole = true;
    for (;;) {
        const unsigned v = scan_characters(q, p, lim);
        if (q == lim) break;
        if (v == LINE_END) {
            if (c.e_end - c.e < PROGRESS_TEXT) break;
            std::memcpy(p, "\r\n", 2);   // what text mode stores for "\n"
            p += 2;
            scan_line_end(c, ++q);
        } else if (v == SPACE_RUN) {
            if (c.p_end - p < RUN_MOST) break;
            // The count is the next byte as stored, XOR 0x1A; it is taken
            // even past the size.
            if (++q == c.have) {
                whole = false;
                break;
            }
            unsigned n = *q++ ^ 0x1Au;
            scan_blanks(p, n);
            p += n;
            lim = limit(q, p);
        } else {
            ++q;   // dropped
        }
    }
    c.q = q;
    c.p = p;
    return whole;
}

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
constexpr Stores STORES;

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
    const unsigned char* q = c.q;
    char* p = c.p;
    // The last places where a block, and the rooms for it, may start: the
    // bytes stored again after a non-character reach into the next block.
    constexpr std::ptrdiff_t W = B;
    const std::ptrdiff_t last = c.stop - c.s - W < c.have - c.s - 2 * W - 1 ? c.stop - c.s - W : c.have - c.s - 2 * W - 1;
    if (last < q - c.s) return;
    const unsigned char* const q_last = c.s + last;
    char* const p_last = c.p_end - listing_room(B);
    char* const e_last = c.e_end - progress_room(B);
    char* e = c.e;
    Countdown* const layout = &scan.count;
    std::int64_t value = layout->value;
    std::uint64_t low = layout->low;
    std::size_t skip = 0;   // the block's first byte is the count of the last block's run
    while (q <= q_last && p <= p_last && e <= e_last) {
        typename L::Kinds k;
        L::classify(q, k);
        const std::uint64_t counts = run_counts(k.runs, skip);
        L::translate(p, q + skip);
        std::size_t at = skip;   // the block's bytes before this are done
        for (std::uint64_t codes = k.mask & ~counts; codes; codes &= codes - 1) {
            const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(codes));
            p += i - at;
            const unsigned n = k.adds[i], taken = k.takes[i];
            L::copy(p, STORES.at[taken]);
            if (n > lanes::BLANKS)
                for (unsigned b = lanes::BLANKS; b < n; b += lanes::BLANKS) L::blanks(p + b);
            p += n;
            at = i + taken;
            L::translate(p, q + at);
        }
        // The count shown after each line end.  Its layout is read where
        // the count keeps it, its digits are kept here: a copy of the whole
        // would be kept in vector registers, and each use pay for it.
        const std::int64_t left = c.base - (q - c.s);
        for (std::uint64_t m = k.ends & ~counts; m; m &= m - 1) {
            const std::int64_t v = left - (__builtin_ctzll(m) + 1);
            if (!countdown_step(value, low, layout->floor, v)) {
                *layout = countdown_of(v);
                value = v;
                low = layout->low;
            }
            e += countdown_store(*layout, low, e);
        }
        const std::size_t done = at < B ? at : B;
        p += B - done;
        skip = at - done;   // 1 when the last byte was a run's code
        q += B;
    }
    c.q = q + skip;
    c.p = p;
    c.e = e;
    c.count = *layout;
    c.count.value = value;
    c.count.low = low;
    scan = c;
}

}  // namespace
