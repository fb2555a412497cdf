#include "reader.h"
#include "scan.h"
#include "state.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The byte scan alone takes no blocks.
const BlockScan BYTE_SCAN = {nullptr, 0};

const BlockScan* scan_of(Scanner s) {
    switch (s) {
    case Scanner::BYTE: return &BYTE_SCAN;
    case Scanner::SSE2: return SSE2_SCAN.scan ? &SSE2_SCAN : nullptr;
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

// The body stage's buffers as decoding fills them: the listing lines are
// built in Output one after another with their line ends, and written out
// whenever Output is nearly full, so that a line of any length goes out
// whole, in pieces, in the same memory; the progress text is stored
// straight into standard error's buffer.
class Body {
public:
    Body() {
        c_.p = Output;
        c_.p_end = Output + sizeof Output;
        c_.count = countdown_of(DTA.size);
        reserve_progress();
    }

    // Decodes the bytes that one read of the database brings, as far as
    // the count covers them; false, with the fault, where there were none
    // or a space run's count could not be read.
    bool decode_read(ReadFault* fault) {
        std::size_t avail;
        int err;
        const unsigned char* const s = fp.window(&avail, &err);
        if (avail == 0) {
            *fault = {err ? ReadFault::FAILED : ReadFault::ENDED_EARLY, err};
            return false;
        }
        // DTA.size is `base` less what has been taken from the buffer.
        c_.s = c_.q = s;
        c_.base = DTA.size;
        c_.have = s + avail;
        c_.stop = static_cast<std::uint64_t>(c_.base) < avail ? s + static_cast<std::size_t>(c_.base) : c_.have;
        const std::ptrdiff_t block = scanning->block;
        bool whole = true;
        while (whole && c_.q < c_.stop) {
            make_room();
            // Blocks while a block and the block after it are at hand,
            // then the bytes that are left one at a time.
            if (scanning->scan && c_.stop - c_.q >= block && c_.have - c_.q > 2 * block)
                scanning->scan(c_);
            else
                whole = scan_bytes(c_);
        }
        fp.skip(static_cast<std::size_t>(c_.q - s));
        DTA.size = c_.base - (c_.q - s);
        if (!whole) *fault = run_past_read();
        return fault->kind == ReadFault::NONE;
    }

    // Text after the last line end is a line as well; everything goes out,
    // and the progress line is wiped.
    void finish() {
        dos::std_error.commit(static_cast<std::size_t>(c_.e - shown_));
        if (c_.p_end - c_.p < 2) spill();
        if (pending()) {
            std::memcpy(c_.p, "\r\n", 2);
            c_.p += 2;
        }
        spill();
        dos::std_error.print("%-20s \r", " ");
    }

private:
    // Whether the current line holds anything yet: a line end stores the
    // only '\n' there is, since no character below 32 is kept.
    bool pending() const { return c_.p != Output ? c_.p[-1] != '\n' : spilled_; }

    // Writes out what Output holds; the current line goes on at its start.
    void spill() {
        ot.write_plain(Output, static_cast<std::size_t>(c_.p - Output));
        spilled_ = pending();
        c_.p = Output;
    }

    void reserve_progress() {
        shown_ = c_.e = dos::std_error.reserve(PROGRESS_CHUNK);
        c_.e_end = c_.e + PROGRESS_CHUNK;
    }

    // Room for the widest step of either scan.
    void make_room() {
        if (c_.p_end - c_.p < static_cast<std::ptrdiff_t>(LISTING_ROOM)) spill();
        if (c_.e_end - c_.e < static_cast<std::ptrdiff_t>(PROGRESS_ROOM)) {
            dos::std_error.commit(static_cast<std::size_t>(c_.e - shown_));
            reserve_progress();
        }
    }

    // A space run's code ended the read: its count is the first byte of the
    // next read, 0 at the end of the file (a fault only where the file's
    // size holds it).  The room made for the last step holds the blanks.
    ReadFault run_past_read() {
        std::size_t avail;
        int err;
        const unsigned char* b = fp.window(&avail, &err);
        const bool due = DTA.size > 0;
        DTA.size -= 1;
        if (err) return {ReadFault::FAILED, err};
        if (avail == 0) return {due ? ReadFault::ENDED_EARLY : ReadFault::NONE, 0};
        fp.skip(1);
        scan_blanks(c_.p, *b ^ 0x1Au);
        c_.p += *b ^ 0x1Au;
        return {};
    }

    Scan c_{};
    char* shown_;   // the progress text from here on is not committed yet
    // Part of the current line has gone out already.
    bool spilled_ = false;
};

}  // namespace

unsigned scanner_block(Scanner s) {
    const BlockScan* b = scan_of(s);
    return b ? b->block : 0;
}

bool use_scanner(Scanner s) {
    const BlockScan* b = scan_of(s);
    if (b) scanning = b;
    return b != nullptr;
}

ReadFault NGBody() {
    // The widest scan there is; the byte scan always is.
    static const Scanner widest_first[] = {Scanner::SSE2, Scanner::BYTE};
    for (Scanner s : widest_first)
        if (!scanning) scanning = scan_of(s);
    Body body;
    ReadFault fault;
    while (DTA.size > 0 && !ot.error() && body.decode_read(&fault)) {
    }
    body.finish();
    return fault;
}
