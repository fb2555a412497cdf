// The 64-bit division that the compiler calls on for 16-bit code (the
// host's libgcc does not run in real mode): the 386 divides 64 bits by 32
// in one instruction, and a longer divisor is taken bit by bit.
#include <cstdint>

namespace {

std::uint64_t divide(std::uint64_t n, std::uint64_t d, std::uint64_t* rem) {
    if (d >> 32 == 0) {
        std::uint32_t d32 = static_cast<std::uint32_t>(d);
        std::uint32_t high = static_cast<std::uint32_t>(n >> 32);
        std::uint32_t qhigh = high / d32, r = high % d32, qlow;
        // r < d32, so the quotient of r:low fits in 32 bits.
        asm("divl %4" : "=a"(qlow), "=d"(r) : "a"(static_cast<std::uint32_t>(n)), "d"(r), "rm"(d32));
        *rem = r;
        return static_cast<std::uint64_t>(qhigh) << 32 | qlow;
    }
    std::uint64_t q = 0, r = 0;
    for (int i = 63; i >= 0; --i) {
        r = r << 1 | (n >> i & 1);
        if (r >= d) {
            r -= d;
            q |= std::uint64_t{1} << i;
        }
    }
    *rem = r;
    return q;
}

std::uint64_t magnitude(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

}  // namespace

extern "C" {

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) {
    std::uint64_t r;
    return divide(n, d, &r);
}

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
    std::uint64_t r;
    divide(n, d, &r);
    return r;
}

// Rounded toward zero; the remainder takes the dividend's sign.
std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
    std::uint64_t r, q = divide(magnitude(n), magnitude(d), &r);
    return static_cast<std::int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
    std::uint64_t r;
    divide(magnitude(n), magnitude(d), &r);
    return static_cast<std::int64_t>(n < 0 ? 0 - r : r);
}

}  // extern "C"
