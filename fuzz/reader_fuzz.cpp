// Fuzzes the database reader: any bytes as a database, converted as the
// driver does (in memory).  The header's lines must be whole lines, and
// the body's lines, the progress and the count at the end what the plain
// byte-at-a-time reading gives.
#include "tests/memory_run.h"
#include "tests/plain_body.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void fail(const char* why) {
    std::fprintf(stderr, "invariant broken: %s\n", why);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryRun run;
    static PlainReading want;
    std::string_view db(reinterpret_cast<const char*>(data), size);
    run.make_room(size);
    run.convert(db);
    if (!run.written()) fail("write");

    // The body starts after the header, or after the two bytes that are
    // not the signature.
    const std::size_t body = db.substr(0, 2) == "NG" ? 378 : 2;
    want.read(size > body ? db.substr(body) : std::string_view(),
              static_cast<std::int64_t>(size) - static_cast<std::int64_t>(body));
    std::string_view listing = run.listing();
    if (listing.size() < want.listing().size() ||
        !same_bytes(listing.substr(listing.size() - want.listing().size()), want.listing()))
        fail("the body's lines differ from the plain reading");
    if (!same_bytes(run.err(), want.progress())) fail("the progress differs from the plain reading");
    if (run.left() != want.left()) fail("the count left differs from the plain reading");

    // The header's lines: each ended by CR LF, no NUL.  (Searched with
    // find(), which compares in the library: a comparison here for every
    // byte would cost more than the conversion.)
    std::string_view head = listing.substr(0, listing.size() - want.listing().size());
    if (!head.empty() && head.back() != '\n') fail("a header line not ended");
    if (head.find('\0') != std::string_view::npos) fail("NUL in the listing");
    for (std::size_t lf = head.find('\n'); lf != std::string_view::npos; lf = head.find('\n', lf + 1))
        if (lf == 0 || head[lf - 1] != '\r') fail("line feed without CR");
    return 0;
}
