// The console: handles 1 and 2 as DOS gives them, a clock from the BIOS,
// and Ctrl-C and Ctrl-Break caught.
#include "../host.h"
#include "int21.h"

extern "C" {
// Set to 2, SIGINT's number, by the handler below.
volatile std::uint16_t nglist_caught;
void nglist_break();
}

// Ctrl-C (INT 23h, which DOS calls when it meets one during a call) and
// Ctrl-Break (INT 1Bh, from the BIOS's keyboard handler) only note that the
// run is to end: on return DOS goes on with the call it was in.  DS may be
// anyone's here.
asm(R"(
    .section .text.nglist_break, "ax", @progbits
    .globl nglist_break
nglist_break:
    movw $2, %cs:nglist_caught
    iret
)");

namespace dos::host {

namespace {

using msdos::int21;
using msdos::Regs;

constexpr std::uint8_t CTRL_C = 0x23, CTRL_BREAK = 0x1B;

// The vectors as they were, as offset and segment.
std::uint16_t was[2][2];

// Points vector `n` at offset:segment (25h).
void set_vector(std::uint8_t n, std::uint16_t at, std::uint16_t segment) {
    asm volatile("pushw %%ds\n\tmovw %2, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(static_cast<std::uint16_t>(0x2500 | n)), "d"(at), "r"(segment)
                 : "memory");
}

// Gives Ctrl-C and Ctrl-Break back to whoever had them; DOS would restore
// INT 23h alone.
void restore() {
    set_vector(CTRL_C, was[0][0], was[0][1]);
    set_vector(CTRL_BREAK, was[1][0], was[1][1]);
}

void catch_breaks() {
    std::uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    const std::uint8_t vectors[] = {CTRL_C, CTRL_BREAK};
    for (int i = 0; i < 2; ++i) {
        // The table of vectors at 0000:0000, four bytes each.
        was[i][0] = msdos::peek16(0, static_cast<std::uint16_t>(vectors[i] * 4));
        was[i][1] = msdos::peek16(0, static_cast<std::uint16_t>(vectors[i] * 4 + 2));
    }
    // Every way out of the program gives them back from here on.
    msdos::restore_vectors = restore;
    for (std::uint8_t v : vectors) set_vector(v, msdos::offset(reinterpret_cast<const void*>(nglist_break)), cs);
}

}  // namespace

int interrupted() { return nglist_caught; }

// DOS has no convention for a program ended by Ctrl-C: the status is the
// one the other builds end with, 128 and SIGINT's 2.
void end_interrupted(int) { msdos::terminate(130); }

void console_start() {
    // A handle of 0, 1 or 2 left closed by the parent would be the next one
    // DOS gives out, and console text would go into a listing: NUL takes
    // it.
    for (std::uint16_t h = 0; h <= 2; ++h) {
        Regs r;
        r.ax = 0x4400;
        r.bx = h;
        if (!int21(r) || r.ax != msdos::INVALID_HANDLE) continue;
        static const char null[] = "NUL";
        Regs o;
        o.ax = h == 0 ? 0x3D00 : 0x3D01;
        o.dx = msdos::offset(null);
        if (int21(o) || o.ax != h) msdos::terminate(1);
    }
    catch_breaks();
}

handle standard_output() { return 1; }
handle standard_error() { return 2; }

bool is_terminal(handle h) {
    std::uint16_t info = msdos::device_info(static_cast<std::uint16_t>(h));
    return (info & msdos::IS_DEVICE) && (info & msdos::CONSOLE);
}

// Two handles of the program write to one place when they share an entry
// of DOS's file table, as the job file table in the PSP tells.
bool same_destination(handle a, handle b) {
    std::uint16_t seg = msdos::__psp.handles_segment, at = msdos::__psp.handles_offset;
    std::uint8_t ta = msdos::peek(seg, static_cast<std::uint16_t>(at + a));
    std::uint8_t tb = msdos::peek(seg, static_cast<std::uint16_t>(at + b));
    return ta != 0xFF && ta == tb;
}

bool console_crlf() { return true; }

// Names and the console share the one code page.
bool write_text(handle h, const char* s, std::size_t n, int* err) { return write(h, s, n, err); }

// The BIOS counts 18.2 ticks a second, 55 ms each, in 0040:006C.
std::uint64_t clock_ms() {
    std::uint32_t ticks = msdos::peek16(0x40, 0x6C) | static_cast<std::uint32_t>(msdos::peek16(0x40, 0x6E)) << 16;
    return static_cast<std::uint64_t>(ticks) * 55;
}

}  // namespace dos::host
