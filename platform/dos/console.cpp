// The console: handles 1 and 2 as DOS gives them, a clock from the BIOS.
#include "../host.h"
#include "int21.h"

namespace dos::host {

namespace {

using msdos::int21;
using msdos::Regs;

}  // namespace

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

// The BIOS counts 18.2 ticks a second, 55 ms each, in 0040:006C.
std::uint64_t clock_ms() {
    std::uint32_t ticks = msdos::peek16(0x40, 0x6C) | static_cast<std::uint32_t>(msdos::peek16(0x40, 0x6E)) << 16;
    return static_cast<std::uint64_t>(ticks) * 55;
}

}  // namespace dos::host
