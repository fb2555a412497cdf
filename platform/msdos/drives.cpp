// Drives and current directories: DOS's own (19h, 0Eh, 47h, 3Bh).
#include "../dos.h"
#include "int21.h"

#include <cstring>

namespace dos {

using msdos::int21;
using msdos::offset;
using msdos::Regs;

void _dos_setdrive(unsigned drive, unsigned* count) {
    Regs r;
    r.ax = 0x0E00;
    r.dx = static_cast<std::uint16_t>((drive - 1) & 0xFF);
    int21(r);
    if (count) *count = r.ax & 0xFF;
}

void _dos_getdrive(unsigned* drive) {
    Regs r;
    r.ax = 0x1900;
    int21(r);
    *drive = (r.ax & 0xFF) + 1u;
}

char* getcwd(char* buffer, std::size_t limit) {
    unsigned drive;
    _dos_getdrive(&drive);
    // 47h gives the path without the drive and the first backslash, in
    // 64 bytes at most.
    char text[3 + 64] = {static_cast<char>('A' + drive - 1), ':', '\\'};
    Regs r;
    r.ax = 0x4700;
    r.si = offset(text + 3);
    if (int21(r)) return nullptr;
    text[sizeof text - 1] = '\0';
    std::size_t n = std::strlen(text);
    if (n + 1 > limit) return nullptr;
    std::memcpy(buffer, text, n + 1);
    return buffer;
}

int chdir(const char* path) {
    Regs r;
    r.ax = 0x3B00;
    r.dx = offset(path);
    return int21(r) ? -1 : 0;
}

// DOS paths are the user's own.
const char* host_spelling(const char* path) { return path; }

}  // namespace dos
