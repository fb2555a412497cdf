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
static_assert(2 * LISTING_ROOM <= dos::WRITE_BUFFER && 2 * PROGRESS_ROOM <= PROGRESS_CHUNK,
              "the rooms fit the buffers");

// n blanks at p, eight at a time: up to seven more are stored, which the
// rooms allow and later bytes overwrite.
inline void scan_blanks(char* p, unsigned n) {
    const std::uint64_t blanks = 0x2020202020202020;
    for (unsigned k = 0; k < n; k += 8) std::memcpy(p + k, &blanks, 8);
}

// After a line end that ends before `in`: the count shown.
inline void scan_line_end(Scan& scan, const unsigned char* in) {
    countdown_to(scan.count, scan.left_at_start - (in - scan.start));
    scan.progress += countdown_text(scan.count, scan.progress);
}

// The most that one byte stores: a space run's blanks with scan_blanks'
// stores past them, and a line end's progress text.
constexpr std::ptrdiff_t RUN_MOST = 256;
constexpr std::ptrdiff_t PROGRESS_TEXT = 24;
static_assert(LISTING_ROOM >= RUN_MOST && PROGRESS_ROOM >= PROGRESS_TEXT, "a step's rooms hold any one byte");

// Stores the characters from `in` on at `out`, translated, up to lim or
// the first byte that is none; gives that byte's value (0 at lim).
inline unsigned scan_characters(const unsigned char*& in, char*& out, const unsigned char* lim) {
#if defined(NGLIST_DOS)
    // Six instructions a byte, where the compiler's loop takes nine: the
    // addresses are those of the one segment, SI and DI.
    unsigned n = static_cast<unsigned>(lim - in), v = 0;
    asm("jcxz 3f\n"
        "1:\tlodsb\n\txlat\n\tcmpb $32, %%al\n\tjb 2f\n\tstosb\n\tloop 1b\n\tjmp 3f\n"
        "2:\tdec %%si\n"
        "3:"
        : "+S"(in), "+D"(out), "+c"(n), "+a"(v)
        : "b"(Table)
        : "cc", "memory");
    return n ? v & 0xFF : 0;
#else
    unsigned v = 0;
    while (in < lim && (v = Table[*in]) >= 32) {
        *out++ = static_cast<char>(v);
        ++in;
    }
    return in < lim ? v : 0;
#endif
}

// Decodes one byte at a time, a table look-up each, until the bytes that
// the count covers end or a byte finds too little room for what it
// stores (the caller makes room and calls again).  False when a space
// run's count lies past the buffered bytes, with `next` after its code.
inline bool scan_bytes(Scan& scan) {
    const unsigned char* in = scan.next;
    char* out = scan.listing;
    // Up to the next run, a byte stores at most two listing bytes.  A run
    // whose count lies past the count's end leaves `in` after counted_end.
    auto limit = [&scan](const unsigned char* from, const char* to) {
        const std::ptrdiff_t fit = (scan.listing_end - to) / 2, left = scan.counted_end - from;
        return from + (left < fit ? (left > 0 ? left : 0) : fit);
    };
    const unsigned char* lim = limit(in, out);
    bool whole = true;
    for (;;) {
        const unsigned v = scan_characters(in, out, lim);
        if (in == lim) break;
        if (v == LINE_END) {
            if (scan.progress_end - scan.progress < PROGRESS_TEXT) break;
            std::memcpy(out, "\r\n", 2);   // what text mode stores for "\n"
            out += 2;
            scan_line_end(scan, ++in);
        } else if (v == SPACE_RUN) {
            if (scan.listing_end - out < RUN_MOST) break;
            // The count is the next byte as stored, XOR 0x1A; it is taken
            // even past the size.
            if (++in == scan.buffered_end) {
                whole = false;
                break;
            }
            unsigned n = *in++ ^ 0x1Au;
            scan_blanks(out, n);
            out += n;
            lim = limit(in, out);
        } else {
            ++in;   // dropped
        }
    }
    scan.next = in;
    scan.listing = out;
    return whole;
}

// The body stage's buffers as decoding fills them: the listing lines are
// built one after another with their line ends straight into the listing's
// buffer, which goes out whenever it is nearly full, so that a line of any
// length goes out whole, in pieces; the progress text is stored straight
// into standard error's buffer.
class Body {
public:
    Body() {
        reserve_listing();
        scan_.count = countdown_of(DTA.size);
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
        // DTA.size is left_at_start less what has been taken from the buffer.
        scan_.start = scan_.next = s;
        scan_.left_at_start = DTA.size;
        scan_.buffered_end = s + avail;
        scan_.counted_end = static_cast<std::uint64_t>(scan_.left_at_start) < avail
                                ? s + static_cast<std::size_t>(scan_.left_at_start)
                                : scan_.buffered_end;
        const std::ptrdiff_t block = scanning->block;
        bool whole = true;
        while (whole && scan_.next < scan_.counted_end) {
            make_room();
            // Blocks while a block and the block after it are at hand,
            // then the bytes that are left one at a time.
            if (scanning->scan && scan_.counted_end - scan_.next >= block &&
                scan_.buffered_end - scan_.next > 2 * block)
                scanning->scan(scan_);
            else
                whole = scan_bytes(scan_);
        }
        fp.skip(static_cast<std::size_t>(scan_.next - s));
        DTA.size = scan_.left_at_start - (scan_.next - s);
        if (!whole) *fault = run_past_read();
        return fault->kind == ReadFault::NONE;
    }

    // Text after the last line end is a line as well; everything goes out,
    // and the progress line is wiped.
    void finish() {
        dos::std_error.commit(static_cast<std::size_t>(scan_.progress - shown_));
        if (scan_.listing_end - scan_.listing < 2) spill();
        if (pending()) {
            std::memcpy(scan_.listing, "\r\n", 2);
            scan_.listing += 2;
        }
        ot.commit(static_cast<std::size_t>(scan_.listing - begun_));
        dos::std_error.print("%-20s \r", " ");
    }

private:
    // Whether the current line holds anything yet: a line end stores the
    // only '\n' there is, since no character below 32 is kept.
    bool pending() const { return scan_.listing != begun_ ? scan_.listing[-1] != '\n' : spilled_; }

    // Passes on the lines built so far, and takes room for more: the
    // current line goes on there.
    void spill() {
        spilled_ = pending();
        ot.commit(static_cast<std::size_t>(scan_.listing - begun_));
        reserve_listing();
    }

    void reserve_listing() {
        begun_ = scan_.listing = ot.reserve(LISTING_ROOM);
        scan_.listing_end = scan_.listing + ot.room();
        scan_.listing_far = ot.lent();
    }

    void reserve_progress() {
        shown_ = scan_.progress = dos::std_error.reserve(PROGRESS_CHUNK);
        scan_.progress_end = scan_.progress + PROGRESS_CHUNK;
    }

    // Room for the widest step of either scan.
    void make_room() {
        if (scan_.listing_end - scan_.listing < static_cast<std::ptrdiff_t>(LISTING_ROOM)) spill();
        if (scan_.progress_end - scan_.progress < static_cast<std::ptrdiff_t>(PROGRESS_ROOM)) {
            dos::std_error.commit(static_cast<std::size_t>(scan_.progress - shown_));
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
        scan_blanks(scan_.listing, *b ^ 0x1Au);
        scan_.listing += *b ^ 0x1Au;
        return {};
    }

    Scan scan_{};   // where decoding stands
    char* begun_;   // the listing from here on is not committed yet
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
