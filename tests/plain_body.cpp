#include "plain_body.h"

#include "convert/reader.h"
#include "convert/state.h"

#include <cstring>

namespace {

// Room for all that `n` body bytes can give: 255 blanks for each two of
// them, or a line end for each one, and the line end after the last; and
// eight bytes over, which the blanks' stores reach.  A progress text of at
// most 21 bytes for each, and the clearing text.
std::size_t listing_room(std::size_t n) { return n / 2 * 255 + 2 * (n % 2) + 2 + 8; }
std::size_t progress_room(std::size_t n) { return 21 * n + 22; }

void grow(std::vector<char>* v, std::size_t n) {
    if (v->size() < n) v->resize(n);   // only ever larger: no clearing each read
}

}  // namespace

PlainBody plain_body(std::string_view file, std::int64_t count) {
    PlainReading r;
    r.read(file, count);
    return {std::string(r.listing()), std::string(r.progress()), r.left()};
}

void PlainReading::read(std::string_view file, std::int64_t count) {
    grow(&listing_, listing_room(file.size()));
    grow(&progress_, progress_room(file.size()));
    char* const listing = listing_.data();
    char* const progress = progress_.data();
    char* p = listing;
    char* e = progress;
    std::size_t at = 0;
    auto read = [&]() -> int { return at < file.size() ? static_cast<unsigned char>(file[at++]) : -1; };
    bool open_line = false;   // something went into the line since its start
    while (count > 0) {
        int b = read();
        if (b < 0) break;   // the file ended before its count: the stage stops
        --count;
        unsigned c = Table[b];
        if (c == LINE_END) {
            *p++ = '\r';
            *p++ = '\n';
            open_line = false;
            // "%ld \r"; the count is not negative here.
            std::uint64_t u = static_cast<std::uint64_t>(count);
            std::size_t digits = 1;
            for (std::uint64_t v = u; v >= 10; v /= 10) ++digits;
            char* d = e + digits;
            d[0] = ' ';
            d[1] = '\r';
            do *--d = static_cast<char>('0' + u % 10);
            while (u /= 10);
            e += digits + 2;
        } else if (c == SPACE_RUN) {
            int n = read();
            --count;
            if (n >= 0 && (n ^ 0x1A) != 0) {
                // Eight at a time (built with no memset to call, which
                // the address sanitizer would check at each run).
                const std::uint64_t blanks = 0x2020202020202020;
                unsigned k = static_cast<unsigned>(n) ^ 0x1Au;
                for (unsigned i = 0; i < k; i += 8) std::memcpy(p + i, &blanks, 8);
                p += k;
                open_line = true;
            }
        } else if (c >= 32) {
            *p++ = static_cast<char>(c);
            open_line = true;
        }
    }
    if (open_line) {   // text after the last line end
        *p++ = '\r';
        *p++ = '\n';
    }
    std::memcpy(e, "                     \r", 22);   // "%-20s \r" of " "
    listing_at_ = static_cast<std::size_t>(p - listing);
    progress_at_ = static_cast<std::size_t>(e + 22 - progress);
    left_ = count;
}

bool same_bytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    std::size_t n = a.size(), i = 0;
    // 64 bytes a step, their differences gathered without a branch.
    for (; n - i >= 64; i += 64) {
        std::uint64_t d = 0;
        for (std::size_t k = 0; k < 64; k += 8) {
            std::uint64_t u, v;
            std::memcpy(&u, x + i + k, 8);
            std::memcpy(&v, y + i + k, 8);
            d |= u ^ v;
        }
        if (d) return false;
    }
    for (; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}
