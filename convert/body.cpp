#include "reader.h"
#include "scan.h"
#include "state.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern const BlockScan WORD_SCAN = {scan_blocks<lanes::Word>, lanes::Word::BLOCK};

namespace {

const BlockScan* scan_of(Scanner s) {
    switch (s) {
    case Scanner::WORD: return &WORD_SCAN;
    case Scanner::SSE2: return SSE2_SCAN.scan ? &SSE2_SCAN : nullptr;
    case Scanner::AVX2:
#if defined(__x86_64__)
        if (AVX2_SCAN.scan && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
            __builtin_cpu_supports("bmi2"))
            return &AVX2_SCAN;
#endif
        return nullptr;
    }
    return nullptr;
}

const BlockScan* scanning = nullptr;   // chosen at the first body

// Progress text is stored straight into standard error's buffer, this
// much at a time.
constexpr std::size_t PROGRESS_CHUNK = dos::WRITE_BUFFER / 2 < (1 << 14) ? dos::WRITE_BUFFER / 2 : 1 << 14;
// Each write of the listing and each chunk carries at least half of what
// it could.
static_assert(2 * LISTING_ROOM <= OUTPUT_SIZE && 2 * PROGRESS_ROOM <= PROGRESS_CHUNK, "the rooms fit the buffers");

}  // namespace

bool scanner_available(Scanner s) { return scan_of(s) != nullptr; }

unsigned scanner_block(Scanner s) {
    const BlockScan* b = scan_of(s);
    return b ? b->block : 0;
}

bool use_scanner(Scanner s) {
    const BlockScan* b = scan_of(s);
    if (b) scanning = b;
    return b != nullptr;
}

// The listing lines are built in Output one after another with their line
// ends, and written out whenever Output is nearly full: so a line of any
// length goes out whole, in pieces, in the same memory.
void NGBody() {
    // The widest scan there is; the word scan always is.
    static const Scanner widest_first[] = {Scanner::AVX2, Scanner::SSE2, Scanner::WORD};
    for (Scanner s : widest_first)
        if (!scanning) scanning = scan_of(s);
    const std::ptrdiff_t block = scanning->block;
    Scan c{};
    c.p = c.line = Output;
    c.p_end = Output + sizeof Output;
    // Part of the current line has gone out already (while it began at
    // Output's start).
    bool spilled = false;
    auto pending = [&] { return c.p != c.line || (spilled && c.line == Output); };
    c.count = countdown_of(DTA.size);
    char* shown = c.e = dos::std_error.reserve(PROGRESS_CHUNK);
    c.e_end = c.e + PROGRESS_CHUNK;

    auto spill = [&] {
        ot.write_plain(Output, static_cast<std::size_t>(c.p - Output));
        spilled = pending();
        c.p = c.line = Output;
    };
    auto make_room = [&] {
        if (c.p_end - c.p < static_cast<std::ptrdiff_t>(LISTING_ROOM)) spill();
        if (c.e_end - c.e < static_cast<std::ptrdiff_t>(PROGRESS_ROOM)) {
            dos::std_error.commit(static_cast<std::size_t>(c.e - shown));
            shown = c.e = dos::std_error.reserve(PROGRESS_CHUNK);
            c.e_end = c.e + PROGRESS_CHUNK;
        }
    };

    while (DTA.size > 0 && !ot.error()) {
        std::size_t avail;
        const unsigned char* const s = fp.window(&avail);
        if (avail == 0) break;   // the file ended early, or a read failed

        // Work through the buffered bytes that the count still covers;
        // DTA.size is `base` less what has been taken from the buffer.
        c.s = c.q = s;
        c.base = DTA.size;
        c.have = s + avail;
        c.stop = static_cast<std::uint64_t>(c.base) < avail ? s + static_cast<std::size_t>(c.base) : c.have;
        bool run_at_end = false;
        while (c.q < c.stop) {
            make_room();
            // Blocks while a block and the block after it are at hand,
            // then the bytes that are left one at a time.
            if (c.stop - c.q >= block && c.have - c.q > 2 * block) {
                scanning->scan(c);
            } else if (!scan_bytes(c)) {
                run_at_end = true;
                break;
            }
        }
        fp.skip(static_cast<std::size_t>(c.q - s));
        DTA.size = c.base - (c.q - s);
        if (run_at_end) {
            // The count is the first byte of the next read; 0 at the end
            // of the file.  The room made for the last step holds it.
            int b = fp.getc();
            DTA.size -= 1;
            if (b >= 0) {
                scan_blanks(c.p, static_cast<unsigned>(b) ^ 0x1Au);
                c.p += static_cast<unsigned>(b) ^ 0x1Au;
            }
        }
    }
    dos::std_error.commit(static_cast<std::size_t>(c.e - shown));

    // Text after the last line end is a line as well.
    if (c.p_end - c.p < 2) spill();
    if (pending()) {
        std::memcpy(c.p, "\r\n", 2);
        c.p += 2;
    }
    spill();
    dos::std_error.print("%-20s \r", " ");
}
