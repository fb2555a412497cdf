#include "reader.h"
#include "state.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Table sends every byte from 32 up but the space-run code 0xE5 to itself
// XOR 0x1A, a character; every other byte to a value below 32.  So the body
// is read eight bytes at a time: this gives a bit in the top of each byte
// that is below 32 or 0xE5.  No sum carries from one byte into the next,
// so every byte's bit is exact, whichever end of the word is first.
constexpr std::uint64_t ONES = 0x0101010101010101;
constexpr std::uint64_t LOW7 = ONES * 0x7F;
constexpr std::uint64_t HIGH = ONES * 0x80;

std::uint64_t non_characters(std::uint64_t w) {
    // (b & 0x7F) + 0x60 reaches 0x80 exactly when b & 0x7F is 32 or more.
    std::uint64_t below32 = ~(((w & LOW7) + ONES * 0x60) | w) & HIGH;
    // x's byte is zero exactly when b is 0xE5: then neither x nor
    // (x & 0x7F) + 0x7F has its top bit.
    std::uint64_t x = w ^ ONES * 0xE5;
    std::uint64_t run = ~(((x & LOW7) + LOW7) | x) & HIGH;
    return below32 | run;
}

// How many bytes of the eight, in memory order, come before the first
// non-character that `mask` marks.
unsigned leading_characters(std::uint64_t mask) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<unsigned>(std::countr_zero(mask)) / 8;
    else
        return static_cast<unsigned>(std::countl_zero(mask)) / 8;
}

// The listing lines, built in Output one after another with their line
// ends, and written out whenever Output is full: so a line of any length
// goes out whole, in pieces, in the same memory.
struct Lines {
    char* p = Output;      // where the next character goes
    char* line = Output;   // where the current line began
    bool spilled = false;  // part of the current line has gone out already
    char* const end = Output + sizeof Output;

    void spill() {
        ot.write_plain(Output, static_cast<std::size_t>(p - Output));
        spilled = spilled || p != line;
        p = line = Output;
    }
    // Blanks go in eight at a time, up to seven past the run; Output has
    // room for them, and the next character overwrites them.
    void blanks(unsigned n) {
        if (static_cast<std::size_t>(end - p) < n + 8) spill();
        for (unsigned i = 0; i < n; i += 8) std::memcpy(p + i, "        ", 8);
        p += n;
    }
    void end_line() {
        if (end - p < 2) spill();
        // What text mode stores for "\n"; no other line feed reaches here.
        *p++ = '\r';
        *p++ = '\n';
        line = p;
        spilled = false;
    }
};

// The remaining count shown after each line, as "%ld \r".  Each value is
// the last one less a line's bytes, so the text is kept and only its last
// digits are worked out again, two at a time.
class Progress {
public:
    void show(std::int64_t v) {
        std::uint64_t delta = static_cast<std::uint64_t>(value_ - v);
        if (value_ < 0 || v < 0 || v > value_ || delta >= 100000000)
            set(v);
        else
            subtract(static_cast<std::uint32_t>(delta));
        value_ = v;
        // A fixed-size copy is cheaper than one of the text's own length.
        std::memcpy(dos::std_error.reserve(COPY), start_, COPY);
        dos::std_error.commit(static_cast<std::size_t>(text_ + LAST + 3 - start_));
    }
    void reset() { value_ = -1; }

private:
    static constexpr std::size_t LAST = 20;   // index of the last digit
    static constexpr std::size_t COPY = LAST + 3;

    static const char* pair(unsigned n) {
        static const char pairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        return pairs + 2 * static_cast<std::size_t>(n);
    }

    void set(std::int64_t v) {
        std::memset(text_, '0', LAST + 1);
        char* d = text_ + LAST + 1;
        std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        do {
            *--d = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0) *--d = '-';
        start_ = d;
    }

    // Digits before start_ are kept as '0', so borrows may run into them.
    void subtract(std::uint32_t delta) {
        char* d = text_ + LAST - 1;
        unsigned borrow = 0;
        while (delta || borrow) {
            int n = (d[0] - '0') * 10 + (d[1] - '0') - static_cast<int>(delta % 100 + borrow);
            borrow = n < 0;
            std::memcpy(d, pair(static_cast<unsigned>(n + (borrow ? 100 : 0))), 2);
            delta /= 100;
            d -= 2;
        }
        while (start_ < text_ + LAST && *start_ == '0') ++start_;
    }

    // The digits, " \r", and room to copy COPY bytes from any start.
    char text_[LAST + 3 + COPY] = "000000000000000000000 \r";
    char* start_ = text_ + LAST;
    std::int64_t value_ = -1;
};

Progress progress;

}  // namespace

void NGBody() {
    Lines out;
    progress.reset();

    while (DTA.size > 0 && !ot.error()) {
        std::size_t avail;
        const unsigned char* const s = fp.window(&avail);
        if (avail == 0) break;   // the file ended early, or a read failed

        // Work through the buffered bytes that the count still covers;
        // DTA.size is `base` less what has been taken from the buffer.
        const std::int64_t base = DTA.size;
        const unsigned char* q = s;
        const unsigned char* const have = s + avail;
        const unsigned char* const stop =
            static_cast<std::uint64_t>(base) < avail ? s + static_cast<std::size_t>(base) : have;
        bool run_at_end = false;

        while (q < stop) {
            std::size_t room = static_cast<std::size_t>(out.end - out.p);
            const unsigned char* const lim = q + std::min(room, static_cast<std::size_t>(stop - q));
            char* p = out.p;
            // Eight at a time while Output has room for eight; all eight are
            // stored, and those from the first non-character on are
            // overwritten later.
            unsigned c = 0;
            while (lim - q >= 8) {
                std::uint64_t w;
                std::memcpy(&w, q, 8);
                std::uint64_t mask = non_characters(w);
                w ^= ONES * 0x1A;
                std::memcpy(p, &w, 8);
                if (mask) {
                    unsigned k = leading_characters(mask);
                    q += k;
                    p += k;
                    c = Table[*q];
                    break;
                }
                q += 8;
                p += 8;
            }
            if (!c) {
                while (q < lim) {
                    c = Table[*q];
                    if (c < 32) break;
                    *p++ = static_cast<char>(c);
                    ++q;
                }
            }
            out.p = p;
            if (q == lim) {
                if (p == out.end) out.spill();
                continue;
            }
            ++q;

            if (c == LINE_END) {
                out.end_line();
                progress.show(base - (q - s));
            } else if (c == SPACE_RUN) {
                // The count is the next byte as stored, XOR 0x1A; it is
                // taken even past the size, and is 0 at the end of the file.
                if (q == have) {
                    run_at_end = true;
                    break;
                }
                out.blanks(*q++ ^ 0x1Au);
            }
        }
        fp.skip(static_cast<std::size_t>(q - s));
        DTA.size = base - (q - s);
        if (run_at_end) {
            int b = fp.getc();
            DTA.size -= 1;
            if (b >= 0) out.blanks(static_cast<unsigned>(b) ^ 0x1Au);
        }
    }

    // Text after the last line end is a line as well.
    if (out.p != out.line || out.spilled) out.end_line();
    out.spill();
    dos::std_error.print("%-20s \r", " ");
}
