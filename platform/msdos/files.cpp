// Files by DOS handle (3Dh, 3Fh, 40h, 3Eh), with IOCTL (4400h) to tell a
// character device from a file, and canonical names (60h) to tell whether
// two paths name one file.  A listing is written into a new file of the
// program's own naming in its directory, which takes the listing's name
// (41h, 56h) once it is whole.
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

// Attributes of a directory entry (4300h).
constexpr unsigned READ_ONLY = 0x01, HIDDEN = 0x02, SYSTEM = 0x04, VOLUME_LABEL = 0x08, SUBDIRECTORY = 0x10,
                   ARCHIVE = 0x20;
// The refusal of a listing's name that a volume label has, where DOS tells.
constexpr int IS_LABEL = 0x110;

// The file's canonical name (60h), in MAX_PATHLEN bytes; 0 or the DOS
// error code.
int canonical(const char* path, char* name) {
    Regs r;
    r.ax = 0x6000;
    r.si = offset(path);
    r.di = offset(name);
    return int21(r) ? r.ax : 0;
}

// Moves the file pointer to `*at` bytes from the start (0), the current
// position (1) or the end (2), and gives the new position in *at; 0 or the
// DOS error code.  One copy for all its callers keeps NGLIST.COM smaller.
[[gnu::noinline]] int seek(handle h, std::uint8_t from, std::uint32_t* at) {
    Regs r;
    r.ax = static_cast<std::uint16_t>(0x4200 | from);
    r.bx = static_cast<std::uint16_t>(h);
    r.cx = static_cast<std::uint16_t>(*at >> 16);
    r.dx = static_cast<std::uint16_t>(*at);
    if (int21(r)) return r.ax;
    *at = static_cast<std::uint32_t>(r.dx) << 16 | r.ax;
    return 0;
}

// The size of the file open as `h`, its file pointer left where it was;
// 0 or the DOS error code.
int size_of(handle h, std::uint32_t* size) {
    std::uint32_t at = 0;
    *size = 0;
    int code = seek(h, 1, &at);
    if (!code) code = seek(h, 2, size);
    if (!code) code = seek(h, 0, &at);
    return code;
}

// The date and time of last change of the file open as `h` (5700h), the
// date in the high word; 0 or the DOS error code.
int stamp_of(handle h, std::uint32_t* stamp) {
    Regs t;
    t.ax = 0x5700;
    t.bx = static_cast<std::uint16_t>(h);
    if (int21(t)) return t.ax;
    *stamp = static_cast<std::uint32_t>(t.dx) << 16 | t.cx;
    return 0;
}

// Writes out what DOS holds of the file open as `h`, its directory entry
// included (68h, DOS 3.3 on): true when DOS reports a failure.
bool commit(handle h) {
    Regs r;
    r.ax = 0x6800;
    r.bx = static_cast<std::uint16_t>(h);
    return int21(r);
}

// Calls function `ax` on the DOS path `path` (DX) with CX and DI as given:
// true when DOS reports a failure, with its error code in r.ax.
bool on_path(Regs& r, std::uint16_t ax, const char* path, unsigned cx = 0, std::uint16_t di = 0) {
    r = Regs{};
    r.ax = ax;
    r.cx = static_cast<std::uint16_t>(cx);
    r.dx = offset(path);
    r.di = di;
    return int21(r);
}

// Fills *info for the file open as `h` at `path`: its canonical name, its
// size and its date and time of last change.  0 or the DOS error code.
int describe(handle h, const char* path, FileInfo* info) {
    std::uint32_t size, stamp = 0;
    int code = size_of(h, &size);
    if (!code) code = stamp_of(h, &stamp);
    if (!code) code = canonical(path, info->id.name);
    if (code) return code;
    info->id.known = true;
    info->size = size;
    info->stamp = stamp;
    return 0;
}

// The number in the last scratch name taken; a name found taken moves it on.
std::uint32_t scratch_number;
constexpr unsigned SCRATCH_TRIES = 64;
constexpr int FILE_EXISTS = 80;

}  // namespace

long read(handle h, void* dst, std::size_t n, int* err) {
    if (interrupted()) {
        *err = EINTR;
        return -1;
    }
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

// Nothing is written behind here: each write is done when it returns.
bool write_behind(handle h, const char* s, std::size_t n, int* err) { return write(h, s, n, err); }

int close(handle h) {
    Regs r;
    r.ax = 0x3E00;
    r.bx = static_cast<std::uint16_t>(h);
    return int21(r) ? r.ax : 0;
}

InFile::Open open_input(const char* path, handle* h, FileInfo* info, int* err) {
    Regs r;
    if (on_path(r, 0x3D00, path)) {   // read only
        int code = r.ax;
        // DOS refuses to open a directory, as it refuses a file it may not
        // read; the attributes tell the two apart (4300h).
        Regs a;
        if (code == msdos::ACCESS_DENIED && !on_path(a, 0x4300, path) && (a.cx & SUBDIRECTORY))
            return InFile::NOT_REGULAR;
        *err = code;
        return InFile::FAILED;
    }
    handle opened = r.ax;
    // A device (CON, AUX, NUL, ...) is never read: it could wait for ever.
    if (device_info(static_cast<std::uint16_t>(opened)) & IS_DEVICE) {
        close(opened);
        return InFile::NOT_REGULAR;
    }
    if (int code = describe(opened, path, info)) {
        close(opened);
        *err = code;
        return InFile::FAILED;
    }
    *h = opened;
    return InFile::OPENED;
}

bool examine_name(const char* path, NameState* found, int* err) {
    *found = NameState{};
    Regs a;
    bool missing = on_path(a, 0x4300, path);
    // A directory on the way that is missing, or a drive, is no answer.
    if (missing && a.ax != msdos::FILE_NOT_FOUND) {
        *err = a.ax;
        return false;
    }
    // A volume label that 4300h shows (DOSBox does, on a FAT disk) is no
    // file of any kind: its refusal names it.
    if (!missing && (a.cx & VOLUME_LABEL)) {
        *err = IS_LABEL;
        return false;
    }
    if (!missing && (a.cx & SUBDIRECTORY)) {
        found->kind = NameState::DIRECTORY;
        return true;
    }
    // The console's files written out to their directory entries first
    // (68h), which the file may be (console_file()).
    for (std::uint16_t h = 1; h <= 2; ++h)
        if (!(device_info(h) & IS_DEVICE)) commit(h);
    // Opened for reading, briefly, for what only an open file tells.  A
    // device name (CON, PRN, NUL, ... in any directory, with any
    // extension) opens the device, which DOS may or may not have reported
    // as missing, and which is never written.
    handle h;
    int code = 0;
    switch (open_input(path, &h, &found->info, &code)) {
    case InFile::NOT_REGULAR: found->kind = NameState::OTHER; return true;
    case InFile::FAILED:
        if (missing && code == msdos::FILE_NOT_FOUND) return true;
        *err = code;
        return false;
    case InFile::OPENED: break;
    }
    if ((code = close(h))) {
        *err = code;
        return false;
    }
    found->kind = NameState::REGULAR;
    found->read_only = !missing && (a.cx & READ_ONLY);
    return true;
}

// A handle tells DOS nothing of the file's name, and a character device
// has none: no standard handle is known for a file.  console_file() asks
// instead, of each listing's name.
bool identify(handle, FileInfo*) { return false; }

namespace {

// Whether the regular file `old`, on drive `drive` (A is 0; 0xFF where
// its name has no drive letter), may be the file that the console handle
// `h` writes to, which its listing would cut from under the handle and
// damage the disk.  Of a handle, DOS tells whether it is a file and its
// drive (4400h); once committed (68h, DOS 3.3 on), the file's directory
// entry holds its size and time, as examine_name() found them after committing,
// and as the handle tells them.  What DOS does not tell is taken for a
// match.
bool console_file(handle h, unsigned drive, const FileInfo& old) {
    constexpr std::uint16_t REMOTE = 0x8000, DRIVE = 0x3F;
    std::uint16_t info = device_info(static_cast<std::uint16_t>(h));
    if (info & IS_DEVICE) return false;
    if (!(info & REMOTE) && drive != 0xFF && (info & DRIVE) != drive) return false;
    std::uint32_t size, stamp;
    if (commit(h) || size_of(h, &size) || stamp_of(h, &stamp)) return true;
    return old.size == size && old.stamp == stamp;
}

}  // namespace

namespace {

// Makes a new file of the program's own name in the directory that
// `scratch`'s first `dir` bytes name, completing `scratch`: 0 with its
// handle, or an error code.  A new file (5Bh), made only where no entry
// has the name: 5Ah, which should do the same over names of DOS's
// choosing, hands out in DOSBox names that exist, the same ones in every
// start, and empties the file.
int new_scratch(char* scratch_path, std::size_t dir, std::uint16_t* h) {
    char* scratch = scratch_path + dir;
    Regs r;
    for (unsigned tries = 0;; ++tries) {
        std::memcpy(scratch, "NGL00000.$$$", MAX_NAME);
        for (unsigned i = 0; i < 5; ++i) scratch[7 - i] = "0123456789ABCDEF"[scratch_number >> 4 * i & 15];
        if (!on_path(r, 0x5B00, scratch_path)) break;   // attributes: a plain file
        // Where DOS refuses for another reason, a name that is there (a
        // directory, say) only wants the next one.
        Regs a;
        bool taken = r.ax == FILE_EXISTS || !on_path(a, 0x4300, scratch_path);
        if (!taken || tries == SCRATCH_TRIES) {
            // The directory is there (DOS named it): DOS refuses the new
            // entry because the directory is full (a FAT root) or its drive
            // takes no new files (a read-only or virtual drive).  MS-DOS
            // says "Access denied" then, DOSBox "File not found".
            return !taken && (r.ax == msdos::ACCESS_DENIED || r.ax == msdos::FILE_NOT_FOUND) ? ENOROOM : r.ax;
        }
        scratch_number = (scratch_number + 1) & 0xFFFFF;
    }
    *h = r.ax;
    return 0;
}

// Whether the drive of the canonical name `name` has no free cluster (36h),
// where DOSBox puts the first cluster written into the root directory.
// Asked only once the new file is made, so that a drive that takes no
// files (DOSBox's Z:, of no free cluster) is told as such.  A drive that
// tells nothing (FFFFh) or has no letter (a network path) is written as
// any other.
bool no_free_cluster(const char* name) {
    Regs f;
    f.ax = 0x3600;
    f.dx = static_cast<std::uint8_t>(name[0] - 'A' + 1);
    return name[1] == ':' && !int21(f) && f.ax != 0xFFFF && f.bx == 0;
}

}  // namespace

Created Listing::create(const char* path, const NameState& old, int* err) {
    discard();
    ListingState& l = state_;
    // The new file goes into the listing's own directory, as DOS names it,
    // so that the rename stays on its drive: the canonical name up to its
    // last backslash, and a scratch name there.
    int code = canonical(path, l.name);
    char* end = code ? nullptr : std::strrchr(l.name, '\\');
    if (!code && !end) code = msdos::PATH_NOT_FOUND;
    // A hidden or system listing stays so once replaced.  The read-only
    // one is refused before this, and the archive bit is set afresh, as
    // for any file written.
    l.attributes = 0;
    Regs a;
    if (!code && old.kind == NameState::REGULAR) {
        if (on_path(a, 0x4300, path))
            code = a.ax;
        else
            l.attributes = a.cx & (HIDDEN | SYSTEM);
    }
    if (code) {
        *err = code;
        return Created::FAILED;
    }
    if (old.kind == NameState::REGULAR) {
        unsigned drive = l.name[1] == ':' ? static_cast<unsigned>(l.name[0] - 'A') : 0xFF;
        if (console_file(1, drive, old.info)) return Created::IS_STDOUT;
        if (console_file(2, drive, old.info)) return Created::IS_STDERR;
    }
    std::size_t dir = static_cast<std::size_t>(end - l.name) + 1;
    std::memcpy(l.scratch, l.name, dir);
    l.scratch[dir] = '\0';
    std::uint16_t h;
    if ((code = new_scratch(l.scratch, dir, &h))) {
        *err = code;
        return Created::FAILED;
    }
    if (no_free_cluster(l.name)) {
        // Nothing was written: nothing is lost should these fail.
        close(h);
        Regs f;
        on_path(f, 0x4100, l.scratch);
        *err = ENOSPC;
        return Created::FAILED;
    }
    l.h = h;
    return Created::CREATED;
}

// Only the listing stops at Ctrl-C: what the console was given is still
// to reach it.
bool Listing::write(const char* s, std::size_t n, int* err) {
    if (!is_open() || interrupted()) {
        *err = is_open() ? EINTR : EBADF;
        return false;
    }
    return host::write(state_.h, s, n, err);
}

// Nothing is written behind here: each write is done when it returns.
bool Listing::write_behind(const char* s, std::size_t n, int* err) { return write(s, n, err); }

Listing::Kept Listing::keep(int* err) {
    ListingState& l = state_;
    if (!is_open()) {
        *err = EBADF;
        return NOT_WRITTEN;
    }
    const handle h = l.h;
    l.h = 0;
    Regs r;
    if (int code = close(h)) {
        on_path(r, 0x4100, l.scratch);   // nothing more can be done should it stay
        *err = code;
        return NOT_WRITTEN;
    }
    // DOS renames onto no existing name: the earlier listing goes first.
    int code = on_path(r, 0x4100, l.name) && r.ax != msdos::FILE_NOT_FOUND ? r.ax : 0;
    // ES is this program's segment.
    if (!code && on_path(r, 0x5600, l.scratch, 0, offset(l.name))) code = r.ax;
    if (code) {
        on_path(r, 0x4100, l.scratch);
        *err = code;
        return NOT_NAMED;
    }
    // The listing is whole and in place: should DOS not take the
    // attributes, it only shows where the earlier one did not, and nothing
    // is reported.
    if (l.attributes) on_path(r, 0x4301, l.name, ARCHIVE | l.attributes);
    return KEPT;
}

void Listing::discard() {
    ListingState& l = state_;
    if (!is_open()) return;
    const handle h = l.h;
    l.h = 0;
    close(h);   // what went before is the failure told
    Regs r;
    on_path(r, 0x4100, l.scratch);   // nothing more can be done should it stay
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
    case FILE_EXISTS: return "File exists";
    case ENODEV: return "is a device; not written";
    case EINTR: return "Interrupted";
    case ENOROOM: return "the directory is full or the drive takes no new files";
    case IS_LABEL: return "is a volume label; not replaced";
    }
    static char other[] = "DOS error -2147483648";
    char digits[12];
    digits[11] = '\0';
    std::strcpy(other + 10, format_detail::decimal(code, digits + 11));
    return other;
}

}  // namespace dos::host
