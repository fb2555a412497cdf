#include "reader.h"
#include "state.h"

#include <cstdint>
#include <cstring>

namespace {

// The header after its "NG": three 16-bit values, the title, the credits.
constexpr std::size_t VALUES = 6;
constexpr std::size_t TITLE = 40;
constexpr std::size_t CREDIT = 66;
constexpr std::size_t CREDITS = 5;
constexpr std::size_t REST = VALUES + TITLE + CREDITS * CREDIT;

static_assert(sizeof Output >= TITLE + 1 + CREDITS * (CREDIT + 1), "Output holds the header's texts");

std::int16_t value_at(const unsigned char* b) { return static_cast<std::int16_t>(b[0] | b[1] << 8); }

// Copies an n-byte field into `to`, NUL-ended; gives `to`.
char* text_at(char* to, const unsigned char* field, std::size_t n) {
    std::memcpy(to, field, n);
    to[n] = '\0';
    return to;
}

// Reads n bytes of the header into `to`.  Fewer are no fault where the
// file's size (DTA.size left) holds no more; a read that fails always is.
ReadFault read_part(unsigned char* to, std::size_t n) {
    int err;
    std::size_t got = fp.read(to, n, &err);
    if (err) return {ReadFault::FAILED, err};
    if (got < n && DTA.size > static_cast<std::int64_t>(got)) return {ReadFault::ENDED_EARLY, 0};
    return {};
}

}  // namespace

ReadFault NGHeader() {
    unsigned char signature[2] = {0, 0};
    ReadFault fault = read_part(signature, 2);
    DTA.size -= 2;
    if (fault.kind != ReadFault::NONE || signature[0] != 'N' || signature[1] != 'G') return fault;

    // The rest at once; bytes past the end of the file read as zeros.
    unsigned char rest[REST] = {};
    fault = read_part(rest, REST);
    DTA.size -= REST;
    if (fault.kind != ReadFault::NONE) return fault;

    // The texts, NUL-ended in Output: the title, then each credit.
    const unsigned char* field = rest + VALUES;
    char* title = text_at(Output, field, TITLE);
    char* credit[CREDITS];
    for (std::size_t k = 0; k != CREDITS; ++k)
        credit[k] = text_at(Output + TITLE + 1 + k * (CREDIT + 1), field + TITLE + k * CREDIT, CREDIT);

    // The texts are the database's, in its DOS code page: the console shows
    // them through its own.
    dos::std_output.print_stored("I Dont Know   : %d\n"
                                 "I Dont Know   : %d\n"
                                 "Menu Count    : %d\n"
                                 "Database Name : %s\n"
                                 "Credits :\n"
                                 "%s\n%s\n%s\n%s\n%s\n",
                                 value_at(rest), value_at(rest + 2), value_at(rest + 4), title, credit[0], credit[1],
                                 credit[2], credit[3], credit[4]);
    ot.print_stored("!name : %s\n"
                    "!credits:\n"
                    "%s\n%s\n%s\n%s\n%s\n",
                    title, credit[0], credit[1], credit[2], credit[3], credit[4]);
    return {};
}
