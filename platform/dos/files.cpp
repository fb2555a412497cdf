// Files by DOS handle (3Dh, 3Ch, 3Fh, 40h, 3Eh), with IOCTL (4400h) to tell
// a character device from a file, and canonical names (60h) to tell
// whether two paths name one file.
#include "../format.h"
#include "../host.h"
#include "int21.h"

#include <cerrno>
#include <cstring>

namespace dos::host {

namespace {

using msdos::int21;
using msdos::offset;
using msdos::Regs;

using msdos::device_info;
using msdos::IS_DEVICE;

constexpr unsigned SUBDIRECTORY = 0x10;

// The file's canonical name (60h), in MAX_PATHLEN bytes; 0 or the DOS
// error code.
int canonical(const char* path, char* name) {
    Regs r;
    r.ax = 0x6000;
    r.si = offset(path);
    r.di = offset(name);
    return int21(r) ? r.ax : 0;
}

// Moves the file pointer to `*at` bytes from the start (0) or the end (2),
// and gives the new position in *at; 0 or the DOS error code.
int seek(handle h, std::uint8_t from, std::uint32_t* at) {
    Regs r;
    r.ax = static_cast<std::uint16_t>(0x4200 | from);
    r.bx = static_cast<std::uint16_t>(h);
    r.cx = static_cast<std::uint16_t>(*at >> 16);
    r.dx = static_cast<std::uint16_t>(*at);
    if (int21(r)) return r.ax;
    *at = static_cast<std::uint32_t>(r.dx) << 16 | r.ax;
    return 0;
}

}  // namespace

long read(handle h, void* dst, std::size_t n, int* err) {
    Regs r;
    r.ax = 0x3F00;
    r.bx = static_cast<std::uint16_t>(h);
    r.cx = static_cast<std::uint16_t>(n > 0xFFF0 ? 0xFFF0 : n);
    r.dx = offset(dst);
    if (int21(r)) {
        *err = r.ax;
        return -1;
    }
    return r.ax;
}

bool write(handle h, const char* s, std::size_t n, int* err) {
    // A write of no bytes would cut the file where it stands.
    while (n) {
        Regs r;
        r.ax = 0x4000;
        r.bx = static_cast<std::uint16_t>(h);
        r.cx = static_cast<std::uint16_t>(n > 0xFFF0 ? 0xFFF0 : n);
        r.dx = offset(s);
        std::uint16_t want = r.cx;
        if (int21(r)) {
            *err = r.ax;
            return false;
        }
        // DOS writes less than it was given only when the disk is full.
        if (r.ax < want) {
            *err = ENOSPC;
            return false;
        }
        s += r.ax;
        n -= r.ax;
    }
    return true;
}

int close(handle h) {
    Regs r;
    r.ax = 0x3E00;
    r.bx = static_cast<std::uint16_t>(h);
    return int21(r) ? r.ax : 0;
}

InFile::Open open_input(const char* path, handle* h, FileId* id, std::int64_t* size, int* err) {
    Regs r;
    r.ax = 0x3D00;   // read only
    r.dx = offset(path);
    if (int21(r)) {
        int code = r.ax;
        // DOS refuses to open a directory, as it refuses a file it may not
        // read; the attributes tell the two apart (4300h).
        Regs a;
        a.ax = 0x4300;
        a.dx = offset(path);
        if (code == msdos::ACCESS_DENIED && !int21(a) && (a.cx & SUBDIRECTORY)) return InFile::NOT_REGULAR;
        *err = code;
        return InFile::FAILED;
    }
    handle opened = r.ax;
    // A device (CON, AUX, NUL, ...) is never read: it could wait for ever.
    if (device_info(static_cast<std::uint16_t>(opened)) & IS_DEVICE) {
        close(opened);
        return InFile::NOT_REGULAR;
    }
    // Its size, and its name for the listing to be told apart from it.
    std::uint32_t end = 0, start = 0;
    int code = seek(opened, 2, &end);
    if (!code) code = seek(opened, 0, &start);
    if (!code) code = canonical(path, id->name);
    if (code) {
        close(opened);
        *err = code;
        return InFile::FAILED;
    }
    id->known = true;
    *h = opened;
    *size = end;
    return InFile::OPENED;
}

OutFile::Create create_output(const char* path, const FileId& input, handle* h, int* err) {
    // Decided by name, before anything is emptied.
    char name[MAX_PATHLEN];
    if (int code = canonical(path, name)) {
        *err = code;
        return OutFile::FAILED;
    }
    if (input.known && std::strcmp(name, input.name) == 0) return OutFile::IS_INPUT;
    Regs r;
    r.ax = 0x3C00;
    r.cx = 0;   // attributes: a plain file
    r.dx = offset(path);
    if (int21(r)) {
        *err = r.ax;
        return OutFile::FAILED;
    }
    handle created = r.ax;
    // A device name (CON, PRN, NUL, ...) opens the device, whatever its
    // extension: the listing would go nowhere, or wait for a printer.
    if (device_info(static_cast<std::uint16_t>(created)) & IS_DEVICE) {
        close(created);
        *err = ENODEV;
        return OutFile::FAILED;
    }
    *h = created;
    return OutFile::CREATED;
}

const char* error_text(int code) {
    switch (code) {
    case 1: return "Invalid function";
    case ENOENT: return "File not found";
    case msdos::PATH_NOT_FOUND: return "Path not found";
    case EMFILE: return "Too many open files";
    case EACCES: return "Access denied";
    case EBADF: return "Invalid handle";
    case ENOMEM: return "Insufficient memory";
    case 15: return "Invalid drive";
    case 19: return "Write-protected disk";
    case 21: return "Drive not ready";
    case 29: return "Write fault";
    case 30: return "Read fault";
    case 31: return "General failure";
    case 32: return "Sharing violation";
    case 33: return "Lock violation";
    case ENOSPC: return "Disk full";
    case ENODEV: return "is a device; not written";
    }
    static char other[] = "DOS error -2147483648";
    char digits[12];
    digits[11] = '\0';
    std::strcpy(other + 10, format_detail::decimal(code, digits + 11));
    return other;
}

}  // namespace dos::host
