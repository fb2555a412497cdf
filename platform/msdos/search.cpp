// The directory search: DOS's own (4Eh, 4Fh), into a disk transfer area of
// the program's (1Ah).  DOS decides which names match, and their order.
#include "../dos.h"
#include "int21.h"

#include <cstring>

namespace dos {

namespace {

using msdos::int21;
using msdos::offset;
using msdos::Regs;

// What 4Eh and 4Fh fill.
struct [[gnu::packed]] TransferArea {
    find_state reserved;
    std::uint8_t attrib;
    std::uint16_t time, date;
    std::uint32_t size;
    char name[13];
};
static_assert(sizeof(TransferArea) == 43, "DOS's find record is 43 bytes");

TransferArea dta;

constexpr unsigned VOLUME_LABEL = 0x08;
constexpr unsigned NO_MORE_FILES = 18;

// Whether the pattern's last step is empty or dots alone ("." and ".."): it
// names a directory, not files in one, and DOS's search would give back that
// directory's own entry (C:\WORK for "." there).
bool names_a_directory(const char* pattern) {
    const char* name = pattern;
    for (const char* p = pattern; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    while (*name == '.') ++name;
    return !*name;
}

bool step(Regs& r) {
    Regs set;
    set.ax = 0x1A00;
    set.dx = offset(&dta);
    int21(set);
    return !int21(r);
}

// Passes over what is never a match (".", ".." and the volume label), and
// gives the first match in `record`, or DOS's error code.
unsigned take(find_t* record, bool found, unsigned error) {
    for (;;) {
        if (!found) return error;
        bool dots = dta.name[0] == '.' && (dta.name[1] == '\0' || (dta.name[1] == '.' && dta.name[2] == '\0'));
        if (!dots && !(dta.attrib & VOLUME_LABEL)) break;
        Regs r;
        r.ax = 0x4F00;
        found = step(r);
        error = r.ax;
    }
    record->reserved = dta.reserved;
    record->attrib = dta.attrib;
    record->size = dta.size;
    dta.name[sizeof dta.name - 1] = '\0';
    // DOSBox gives a name without an extension on a FAT disk with its dot
    // ("B."), which DOS never does.
    char* dot = std::strchr(dta.name, '.');
    if (dot && !dot[1]) *dot = '\0';
    std::memcpy(record->name, dta.name, sizeof dta.name);
    return 0;
}

}  // namespace

unsigned _dos_findfirst(const char* pattern, unsigned attrib, find_t* record, Unlisted* /*DOS lists every directory*/) {
    if (names_a_directory(pattern)) return NO_MORE_FILES;
    Regs r;
    r.ax = 0x4E00;
    r.cx = static_cast<std::uint16_t>(attrib);
    r.dx = offset(pattern);
    bool found = step(r);
    return take(record, found, r.ax);
}

unsigned _dos_findnext(find_t* record) {
    dta.reserved = record->reserved;
    Regs r;
    r.ax = 0x4F00;
    bool found = step(r);
    return take(record, found, r.ax);
}

}  // namespace dos
