// Fuzzes the body's scans against the plain byte-at-a-time reading: any
// bytes as a body, decoded by every scan that this build and processor
// have, with the reads ending where the input chooses and the count off
// the file's size by a little.  Listing, progress and the count at the end
// must be the plain reading's, byte for byte.
//
// The input is the database: its first two bytes, which the reader skips
// as no signature, choose the reads' length and the count's offset; the
// rest is the body.
#include "convert/reader.h"
#include "tests/memory_run.h"
#include "tests/plain_body.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void fail(const char* scan, const char* why) {
    std::fprintf(stderr, "invariant broken: %s scan: %s differs from the plain reading\n", scan, why);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // "NG" would be read as a header; the same reads and count come from
    // any first byte below 0x80 and any second with its top bit clear.
    if (size < 2 || (data[0] == 'N' && data[1] == 'G')) return 0;
    // Half of the inputs are read in whole buffers, the rest in reads of 1
    // to 255 bytes: blocks of 64 need 129 bytes at hand, so both sides of
    // that edge come up.  The count is off the size by -16 to 15 now and
    // then.
    std::size_t most = data[0] < 0x80 ? SIZE_MAX : 1u + (data[0] & 0x7Fu) + (data[1] & 1 ? 127u : 0u);
    std::int64_t lost = data[1] & 0x80 ? ((data[1] >> 1) & 0x1F) - 16 : 0;
    // libFuzzer's copy of the input is exactly its size: a read past the
    // database's end is caught there.
    std::string_view db(reinterpret_cast<const char*>(data), size);
    static PlainReading want;
    want.read(db.substr(2), static_cast<std::int64_t>(size) + lost - 2);

    // A scan takes whole blocks only while a block and the block after it
    // are at hand: where no read can bring that many bytes, because the
    // reads or the body are shorter, it goes one byte at a time, as every
    // other such scan does here, and a second such run would repeat the
    // first instruction for instruction.
    const std::size_t window = std::min(most, size - 2);
    bool bytewise_run = false;
    static MemoryRun run;
    const struct {
        Scanner scanner;
        const char* name;
    } scans[] = {{Scanner::BYTE, "byte"}, {Scanner::SSE2, "SSE2"}};
    for (const auto& s : scans) {
        if (!use_scanner(s.scanner)) continue;
        const std::size_t block = scanner_block(s.scanner);
        const bool bytewise = block == 0 || window <= 2 * block;
        if (bytewise && bytewise_run) continue;
        bytewise_run |= bytewise;
        // The listing compared as it is written, in the conversion's
        // buffer still at hand, rather than kept and compared after.
        if (!run.convert_to(want.listing(), db, lost, most)) fail(s.name, "the listing (or a write)");
        if (!same_bytes(run.err(), want.progress())) fail(s.name, "the progress");
        if (run.left() != want.left()) fail(s.name, "the count left");
        if (!run.out().empty()) fail(s.name, "the report");
    }
    return 0;
}
