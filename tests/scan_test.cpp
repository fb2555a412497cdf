// The pieces of the body scan on their own: the word's masks, exact for
// every byte beside any other on either byte order, and the progress
// count's digits, kept from line to line, against printf.
#include "convert/countdown.h"
#include "convert/lanes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Byte values where the masks' sums could carry or borrow into a
// neighbour: around 0x00, 0x1A, 0x20, 0x80 and 0xE5.
const unsigned kNeighbours[] = {0x00, 0x01, 0x19, 0x1A, 0x1B, 0x1F, 0x20, 0x21, 0x5F, 0x60,
                                0x7F, 0x80, 0x9A, 0xE4, 0xE5, 0xE6, 0xFA, 0xFF};

// Every byte value in every lane, among every neighbour: each lane's flag
// is its own byte's, and nothing else's.
TEST(WordMasks, FlagEachByteAloneWhateverItsNeighbours) {
    for (unsigned lane = 0; lane < 8; ++lane)
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned n : kNeighbours) {
                std::uint64_t w = lanes::ONES * n;
                w = (w & ~(std::uint64_t{0xFF} << 8 * lane)) | std::uint64_t{b} << 8 * lane;
                for (unsigned k = 0; k < 8; ++k) {
                    unsigned v = k == lane ? b : n;
                    std::uint64_t top = std::uint64_t{0x80} << 8 * k;
                    ASSERT_EQ((lanes::word_below32(w) & top) != 0, v < 32) << b << " " << n << " " << k;
                    ASSERT_EQ((lanes::word_runs(w) & top) != 0, v == 0xE5) << b << " " << n << " " << k;
                    ASSERT_EQ((lanes::word_ends(w) & top) != 0, v == 0x00 || v == 0x1A) << b << " " << n << " " << k;
                }
            }
}

// The flags gathered into a mask whose bit i is the i'th byte in memory,
// for a word loaded on a little-endian host and on a big-endian one.
TEST(WordMasks, GatherInMemoryOrderOnEitherByteOrder) {
    for (unsigned bits = 0; bits < 256; ++bits) {
        std::uint64_t little = 0, big = 0;   // the top bit of each flagged byte
        for (unsigned i = 0; i < 8; ++i)
            if (bits >> i & 1) {
                little |= std::uint64_t{0x80} << 8 * i;
                big |= std::uint64_t{0x80} << 8 * (7 - i);
            }
        EXPECT_EQ(lanes::gather_little(little), bits);
        EXPECT_EQ(lanes::gather_big(big), bits);
    }
}

TEST(Countdown, DigitsOfEveryWidth) {
    for (std::uint64_t x : {0ull, 7ull, 10ull, 99ull, 100ull, 4321ull, 9999ull, 10000ull, 123456ull, 99999999ull}) {
        std::uint64_t want = 0;
        for (std::uint64_t v = x, k = 0; k < 8; ++k, v /= 10) want |= v % 10 << 8 * k;
        EXPECT_EQ(countdown_digits(x), want) << x;
    }
    for (unsigned n = 0; n < 100; ++n) EXPECT_EQ(SHORT_DIGITS.of[n], countdown_digits(n)) << n;
}

// Counts from a start, down by steps, shown as "%lld \r" would show them:
// across powers of ten, 10^8 (where the digits before the word's change),
// steps of 10^8 and more, and values the body never shows (negative, up).
TEST(Countdown, ShowsEveryValueAsPrintfWould) {
    const struct {
        std::int64_t start;
        std::int64_t step;
        int count;
    } cases[] = {
        {25, 1, 30},
        {1005, 3, 12},
        {100000005, 1, 12},
        {100000020, 7, 6},
        {300000000, 99999999, 5},
        {1234567890123, 100000000, 3},
        {1000000000000000000, 333333333333, 4},
        {INT64_MAX, 1000, 3},
        {5, -100000000, 3},
        {-5, 1, 3},
        {-123456789012, -7, 3},
    };
    for (const auto& c : cases) {
        Countdown k = countdown_of(c.start);
        std::int64_t v = c.start;
        for (int i = 0; i <= c.count; ++i) {
            if (i) {
                v -= c.step;
                countdown_to(k, v);
            }
            char text[32], want[32];
            unsigned n = countdown_text(k, text);
            std::snprintf(want, sizeof want, "%lld \r", static_cast<long long>(v));
            ASSERT_EQ(std::string(text, n), want) << "from " << c.start << " by " << c.step;
        }
    }
}

}  // namespace
