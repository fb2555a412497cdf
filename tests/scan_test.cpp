// The progress count's digits on their own, kept from line to line,
// against printf.
#include "convert/countdown.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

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
            std::size_t n = countdown_text(k, text);
            std::snprintf(want, sizeof want, "%lld \r", static_cast<long long>(v));
            ASSERT_EQ(std::string(text, n), want) << "from " << c.start << " by " << c.step;
        }
    }
}

}  // namespace
