#include "countdown.h"

#include "../platform/format.h"

Countdown countdown_of(std::int64_t v) {
    Countdown c;
    std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::uint64_t high = u / 100000000;
    c.value = v;
    c.low = countdown_digits(u % 100000000);
    // Built from the end of the first 24 bytes; copied 16 bytes at once.
    char digits[24 + 16] = {};
    char* d = high ? dos::format_detail::decimal(static_cast<long long>(high), digits + 24) : digits + 24;
    if (v < 0) *--d = '-';
    c.head_len = static_cast<std::size_t>(digits + 24 - d);
    std::memcpy(c.head, d, sizeof c.head);
    // All but the last of low's leading zeros go unshown when nothing
    // comes before them.
    c.zeros = 0;
    if (high == 0)
        while (c.zeros < 7 && (c.low >> (56 - 8 * c.zeros) & 0xFF) == 0) ++c.zeros;
    // Below 10^k, for k digits fewer than the eight less those zeros and
    // one, the text gets shorter; below high * 10^8 the head changes.
    std::int64_t floor = high ? static_cast<std::int64_t>(high * 100000000) : 1;
    for (std::size_t k = c.zeros; k < 7 && !high; ++k) floor *= 10;
    c.floor = v < 0 ? INT64_MAX : high == 0 && c.zeros == 7 ? 0 : floor;
    c.tail = c.head_len + 8 - c.zeros;
    c.length = c.tail + 2;
    return c;
}
