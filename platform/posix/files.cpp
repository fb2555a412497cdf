#include "../host.h"
#include "behind.h"
#include "drives.h"
#include "names.h"
#include "signals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace dos::host {

namespace {

FileInfo info_of(const struct stat& st) {
    FileInfo info;
    info.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
    info.size = st.st_size;
    info.stamp = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.regular = S_ISREG(st.st_mode);
    return info;
}

// Opened without blocking, should it be a FIFO with no writer or a device;
// O_NONBLOCK means nothing to a regular file.
int open_quietly(const posix::Resolved& r, int flags) {
    return ::open(r.host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

// A name found in a kept listing is trusted, and its use confirms it: one
// gone since (ENOENT; ENOTDIR for a step no longer a directory) is looked
// up once more after a fresh read of the directories on the way.
bool gone(int err) { return err == ENOENT || err == ENOTDIR; }

// Resolves `path` into `r` and hands it to `use(r, fresh)`, which gives 0
// or an errno-style code; where either says the name is gone, the two are
// tried once more after a fresh read.  Gives the last code, 0 if none.
template <class Use>
int with_fresh_retry(const char* path, bool may_be_new, posix::Resolved& r, Use use) {
    int err = 0;
    for (bool fresh : {false, true}) {
        err = posix::resolve(path, may_be_new, &r, fresh) ? use(r, fresh) : r.error;
        if (!gone(err)) break;
    }
    return err;
}

// The directory listings are made in, kept open from one listing to the
// next: a look at its path tells whether the path still leads to it, which
// costs less than opening it again.  Held open, it cannot be removed and
// its number given to another, so the same number is the same directory.
struct ListingDir {
    int fd = -1;
    std::string host;
    dev_t dev = 0;
    ino_t ino = 0;
} listing_dir;

// A descriptor of host directory `dir` for the *at calls: the one kept
// where the path still leads to it, else one opened now and kept.  -1, with
// errno, as the open gave it.
int directory_for(const std::string& dir) {
    struct stat st;
    if (listing_dir.fd >= 0 && listing_dir.host == dir && ::stat(dir.c_str(), &st) == 0 &&
        st.st_dev == listing_dir.dev && st.st_ino == listing_dir.ino)
        return listing_dir.fd;
    if (listing_dir.fd >= 0) ::close(listing_dir.fd);   // searched through only: its close loses nothing
    listing_dir.fd = posix::open_directory(dir);
    if (listing_dir.fd < 0) return -1;
    if (fstat(listing_dir.fd, &st) != 0) {
        int e = errno;
        ::close(listing_dir.fd);
        listing_dir.fd = -1;
        errno = e;
        return -1;
    }
    listing_dir.host = dir;
    listing_dir.dev = st.st_dev;
    listing_dir.ino = st.st_ino;
    return listing_dir.fd;
}

// The directory that the last step of `r` is made in: the current
// directory, which the drive holds open, or directory_for() its path.
int directory_of(const posix::Resolved& r) { return r.held >= 0 ? r.held : directory_for(r.dir()); }

// One per kind of use, kept so that their paths' room is had once.
posix::Resolved input_path, listing_path;
// The path that listing_path was last resolved from by look(), for
// create_output() to take rather than resolve it again.
std::string looked_path;

// The listing being written: a new file of the program's own in the
// listing's directory, and the name it is to take there.  The directory is
// open (the current directory, or listing_dir) while the listing is
// written, so that the listing lands in it even should it be renamed
// meanwhile.  The file has no name while it is written where the file
// system allows (`unnamed`), so that a run killed outright leaves nothing
// behind; else it is written under a scratch name.
struct Pending {
    int fd = -1;
    int dir = -1;
    bool unnamed = false;
    bool replaces = false;   // a file had the name when it was looked at
    std::string scratch, name, host_dir;
} pending;
unsigned scratch_count = 0;
// The host directory last found not to make unnamed files, so that the
// listings after the first there go straight to a scratch name.
std::string named_only;

// Links the unnamed file open as `fd` at `name` in `dir`: 0, or -1 with
// errno.  Through its entry in /proc, which needs no privilege (a link by
// the descriptor alone, AT_EMPTY_PATH, needs CAP_DAC_READ_SEARCH).
int link_unnamed(int fd, int dir, const char* name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), dir, name, AT_SYMLINK_FOLLOW);
}

// Whether an unnamed file can be linked as link_unnamed() does it: where
// /proc is not there, listings are written under a scratch name.
bool unnamed_can_be_named() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// A chmod that the file system does not do, rather than one that failed.
bool refused(int err) { return err == ENOSYS || err == EPERM || err == EOPNOTSUPP || err == ENOTSUP; }

// The permission bits that a new file's mode loses.
mode_t creation_mask() {
    static const mode_t mask = [] {
        mode_t m = umask(022);
        umask(m);
        return m;
    }();
    return mask;
}

}  // namespace

long read(handle h, void* dst, std::size_t n, int* err) {
    for (;;) {
        ssize_t got = interrupted() ? -1 : ::read(static_cast<int>(h), dst, n);
        if (got >= 0) return static_cast<long>(got);
        if (interrupted() || errno != EINTR) {
            *err = interrupted() ? EINTR : errno;
            return -1;
        }
    }
}

bool write(handle h, const char* s, std::size_t n, int* err) {
    // The listing stops at a signal; what the console was given is still
    // to reach it, for a moment (posix::give_up).  Nothing goes into a
    // listing after a failure; the console is told of it and tries these
    // bytes all the same.
    const bool listing = h == pending.fd;
    int behind = posix::wait_behind(static_cast<int>(h), false, listing);
    if (behind == posix::GAVE_UP) behind = EINTR;
    if (behind && (listing || behind == EINTR)) {
        *err = behind;
        return false;
    }
    while (n) {
        if (posix::give_up(listing)) {
            *err = EINTR;
            return false;
        }
        ssize_t put = ::write(static_cast<int>(h), s, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            return false;
        }
        s += put;
        n -= static_cast<std::size_t>(put);
    }
    if (behind) *err = behind;
    return !behind;
}

bool write_behind(handle h, const char* s, std::size_t n, int* err) {
    const bool listing = h == pending.fd;
    if (posix::give_up(listing)) {
        *err = EINTR;
        return false;
    }
    const int handed = posix::write_behind(static_cast<int>(h), s, n, listing, err);
    if (handed > 0) return true;
    if (handed == 0) return write(h, s, n, err);
    // An earlier write failed, and is told: the console tries these bytes,
    // unless the run is ending.
    int also = 0;
    if (!listing && *err != EINTR) write(h, s, n, &also);
    return false;
}

// An unnamed listing is closed by finish_output(), once it has its name.
int close_now(handle h, bool listing);

int close(handle h) {
    if (h == pending.fd && pending.unnamed) {
        const int behind = posix::wait_behind(static_cast<int>(h), false, true);
        return behind == posix::GAVE_UP ? EINTR : behind;
    }
    return close_now(h, h == pending.fd);
}

int close_now(handle h, bool listing) {
    const int behind = posix::wait_behind(static_cast<int>(h), true, listing);
    // Given up on while a write of it may still be going: left open, since
    // the run is ending, and its number, handed to another file, would
    // lead that write there.
    if (behind == posix::GAVE_UP) return EINTR;
    const int e = ::close(static_cast<int>(h)) == 0 ? 0 : errno;
    return behind ? behind : e;
}

InFile::Open open_input(const char* path, handle* h, FileInfo* info, int* err) {
    // A file's conversion begins: from here to the creation of its listing,
    // a current directory renamed or removed is noticed.
    posix::look_again();
    InFile::Open made = InFile::FAILED;
    *err = with_fresh_retry(path, false, input_path, [&](const posix::Resolved& r, bool) {
        // Nothing but a regular file is opened at all: opening a device can
        // do something of its own.  What the directory's listing knows to be
        // one needs no look of its own; the check after the open stays.
        struct stat st;
        if (r.kind != posix::Kind::REGULAR) {
            if (::stat(r.host.c_str(), &st) != 0) return errno;
            if (!S_ISREG(st.st_mode)) {
                made = InFile::NOT_REGULAR;
                return 0;
            }
        }
        int fd = open_quietly(r, O_RDONLY);
        if (fd < 0) return errno;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {   // replaced meanwhile
            ::close(fd);
            made = InFile::NOT_REGULAR;
            return 0;
        }
        *h = fd;
        *info = info_of(st);
        made = InFile::OPENED;
        return 0;
    });
    return made;
}

bool look(const char* path, Found* found, int* err) {
    *found = Found{};
    looked_path.clear();
    struct stat st;
    bool there = false;
    *err = with_fresh_retry(path, true, listing_path, [&](const posix::Resolved& r, bool fresh) {
        if (!r.exists) return 0;
        there = lstat(r.host.c_str(), &st) == 0;
        if (there) return 0;
        // Gone since the directory was read, even by a fresh read: missing.
        return gone(errno) && fresh ? 0 : errno;
    });
    if (*err) return false;
    looked_path = path;
    if (!there) return true;
    if (S_ISLNK(st.st_mode)) {
        found->kind = Found::LINK;
    } else if (S_ISDIR(st.st_mode)) {
        found->kind = Found::DIRECTORY;
    } else if (!S_ISREG(st.st_mode)) {
        found->kind = Found::OTHER;
    } else {
        found->kind = Found::REGULAR;
        found->info = info_of(st);
        found->attributes = st.st_mode & 0777;   // never the set-id bits
        // A file without write bits is read-only whoever runs, root too,
        // as DOS has it.  What this user could not have written is not
        // replaced either: the owner's write bit (or root) answers that
        // without the system being asked; ACLs, groups and others' files
        // need the question.
        static const uid_t me = geteuid();
        bool writable = me == 0 || (st.st_uid == me && (st.st_mode & S_IWUSR));
        found->read_only = (st.st_mode & 0222) == 0 || (!writable &&
            faccessat(AT_FDCWD, listing_path.host.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES);
    }
    return true;
}

bool identify(handle h, FileInfo* info) {
    struct stat st;
    if (fstat(static_cast<int>(h), &st) != 0) return false;
#if defined(AT_STATX_FORCE_SYNC) && defined(STATX_SIZE)   // emscripten has the flag, not the call
    // A view of another file system (FUSE) may give a size it was told up
    // to a second ago; asked to, it asks again.
    struct statx now;
    if (statx(static_cast<int>(h), "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &now) == 0 &&
        (now.stx_mask & STATX_SIZE))
        st.st_size = static_cast<off_t>(now.stx_size);
#endif
    *info = info_of(st);
    return true;
}

// A scratch name of the program's own in `dir`, linked to `fd` (an
// unnamed file) or, with fd -1, made there for a new file: the descriptor
// made, or for a link 0; -1 with errno.
int make_scratch(int dir, int fd) {
    for (;;) {
        pending.scratch = posix::scratch_prefix() + std::to_string(scratch_count++);
        int made = fd >= 0 ? link_unnamed(fd, dir, pending.scratch.c_str())
                           : ::openat(dir, pending.scratch.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (made >= 0 || errno != EEXIST) return made;
    }
}

// The new file for a listing in `dir`, open for writing, as `pending` says.
int new_file(int dir) {
    pending.unnamed = false;
#ifdef O_TMPFILE
    if (unnamed_can_be_named() && named_only != pending.host_dir) {
        int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Refused by a file system that does not make such files, or a
        // system that does not know them.
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
            pending.unnamed = true;
            return fd;
        }
        named_only = pending.host_dir;
    }
#endif
    return make_scratch(dir, -1);
}

OutFile::Create create_output(const char* path, const Found& old, handle* h, int* err) {
    // The path as the look resolved it; where its directory is gone, or the
    // path is another, the resolution is had again as for a path not looked at.
    int dir = -1;
    bool looked = looked_path == path;
    if (looked) dir = directory_of(listing_path);
    if (!looked || (dir < 0 && gone(errno))) {
        *err = with_fresh_retry(path, true, listing_path, [&](const posix::Resolved& r, bool) {
            dir = directory_of(r);
            return dir < 0 ? errno : 0;
        });
    } else if (dir < 0) {
        *err = errno;
    }
    if (dir < 0) return OutFile::FAILED;
    pending.name = listing_path.name();
    pending.host_dir = listing_path.dir();
    pending.replaces = old.kind != Found::NONE;
    int fd = new_file(dir);
    // The listing it replaces keeps its permissions, where the new file
    // did not get them from the umask already and the file system lets it:
    // a refusal (FUSE views, network mounts) costs no listing.
    if (fd >= 0 && old.kind == Found::REGULAR && old.attributes != (0666 & ~creation_mask()) &&
        fchmod(fd, old.attributes) != 0 && !refused(errno)) {
        *err = errno;
        ::close(fd);
        if (!pending.unnamed) ::unlinkat(dir, pending.scratch.c_str(), 0);
        fd = -1;
    } else if (fd < 0) {
        *err = errno;
    }
    if (fd < 0) return OutFile::FAILED;
    pending.fd = fd;
    pending.dir = dir;
    *h = fd;
    return OutFile::CREATED;
}

// finish_output() of an unnamed listing, still open.  Where no file had
// the name, the listing is linked there at once; else it is linked under a
// scratch name and renamed onto the listing's.  It is closed before the
// rename, or, linked at its name, the link is undone if the close fails:
// what a close reports (a file system that writes on close) is as much a
// failed write as any.
bool finish_unnamed(int fd, bool keep, int* err) {
    int e = 0;
    bool at_name = false, at_scratch = false;
    if (keep) {
        if (!pending.replaces) {
            at_name = link_unnamed(fd, pending.dir, pending.name.c_str()) == 0;
            if (!at_name && errno != EEXIST) e = errno;   // one made meanwhile is replaced, as by a rename
        }
        if (!at_name && !e) {
            at_scratch = make_scratch(pending.dir, fd) == 0;
            if (!at_scratch) e = errno;
        }
    }
    const int closed = close_now(fd, true);
    if (!e) e = closed;
    if (at_scratch && !e && ::renameat(pending.dir, pending.scratch.c_str(), pending.dir, pending.name.c_str()) != 0)
        e = errno;
    if (e && at_name) ::unlinkat(pending.dir, pending.name.c_str(), 0);
    if (e && at_scratch) ::unlinkat(pending.dir, pending.scratch.c_str(), 0);
    pending.dir = -1;
    if (!keep) return true;
    if (e) {
        *err = e;
        return false;
    }
    posix::note_created(pending.host_dir, pending.name);
    return true;
}

bool finish_output(bool keep, int* err) {
    const int fd = pending.fd;
    pending.fd = -1;
    if (pending.unnamed) return finish_unnamed(fd, keep, err);
    bool kept = keep && ::renameat(pending.dir, pending.scratch.c_str(), pending.dir, pending.name.c_str()) == 0;
    if (keep && !kept) *err = errno;
    // The scratch file goes as best it can: the failure it follows is the
    // one reported, and what had the name is untouched either way.  The
    // directory stays open for the next listing in it.
    if (kept)
        posix::note_created(pending.host_dir, pending.name);
    else
        ::unlinkat(pending.dir, pending.scratch.c_str(), 0);
    pending.dir = -1;
    return kept || !keep;
}

const char* error_text(int code) { return std::strerror(code); }

}  // namespace dos::host
