// A listing on this host: an unnamed file (O_TMPFILE) in the listing's
// directory, linked at its name when kept; where the file system makes
// no such files, or /proc is not there, a file under a scratch name,
// renamed onto the listing's.
#include "../host.h"
#include "files.h"
#include "names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace dos::host {

namespace {

// The directory listings are made in, kept open from one listing to the
// next: a look at its path tells whether the path still leads to it, which
// costs less than opening it again.  Held open, it cannot be removed and
// its number given to another, so the same number is the same directory.
struct ListingDir {
    int fd = -1;
    std::string host;
    dev_t dev = 0;
    ino_t ino = 0;
    unsigned users = 0;   // the listings open in it
} listing_dir;

// A descriptor of host directory `dir` for the *at calls, and how `l`
// holds it: the one kept where the path still leads to it, else one opened
// now and kept, or, while the kept one serves a listing still open, one of
// l's own.  -1, with errno, as the open gave it.
int directory_for(const std::string& dir, ListingState& l) {
    struct stat st;
    l.dir_use = ListingState::KEPT;
    if (listing_dir.fd >= 0 && listing_dir.host == dir && ::stat(dir.c_str(), &st) == 0 &&
        st.st_dev == listing_dir.dev && st.st_ino == listing_dir.ino)
        return listing_dir.fd;
    if (listing_dir.users) {
        l.dir_use = ListingState::OWN;
        return posix::open_directory(dir);
    }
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
int directory_of(const posix::Resolved& r, ListingState& l) {
    l.dir_use = ListingState::DRIVE;
    return r.held >= 0 ? r.held : directory_for(r.dir(), l);
}

// Takes up the directory `l.dir` for the listing, or lets it go (searched
// through only: a close loses nothing).
void take_dir(ListingState& l) {
    if (l.dir_use == ListingState::KEPT) ++listing_dir.users;
}
void let_dir_go(ListingState& l) {
    if (l.dir_use == ListingState::KEPT) --listing_dir.users;
    if (l.dir_use == ListingState::OWN) ::close(l.dir);
    l.dir_use = ListingState::DRIVE;
    l.dir = -1;
}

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

// A scratch name of the program's own in `l.dir`, linked to `fd` (an
// unnamed file) or, with fd -1, made there for a new file: the descriptor
// made, or for a link 0; -1 with errno.
int make_scratch(ListingState& l, int fd) {
    for (;;) {
        l.scratch = posix::scratch_prefix() + std::to_string(scratch_count++);
        int made = fd >= 0 ? link_unnamed(fd, l.dir, l.scratch.c_str())
                           : ::openat(l.dir, l.scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                      0666);
        if (made >= 0 || errno != EEXIST) return made;
    }
}

// The new file for a listing in `l.dir`, open for writing, unnamed where
// it can be.
int new_file(ListingState& l) {
    l.unnamed = false;
#ifdef O_TMPFILE
    if (unnamed_can_be_named() && named_only != l.host_dir) {
        int fd = ::openat(l.dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Refused by a file system that does not make such files, or a
        // system that does not know them.
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
            l.unnamed = true;
            return fd;
        }
        named_only = l.host_dir;
    }
#endif
    return make_scratch(l, -1);
}

// Removes what an unkept listing left in its directory, as best it can:
// the failure it follows is the one reported, and what had the name is
// untouched either way.
void remove_scratch(const ListingState& l) {
    if (!l.unnamed) ::unlinkat(l.dir, l.scratch.c_str(), 0);
}

}  // namespace

Created Listing::create(const char* path, const NameState& old, int* err) {
    discard();
    ListingState& l = state_;
    // The path as examine_name() resolved it; where its directory is gone,
    // the resolution is had again.
    const posix::Resolved* at = &old.place;
    posix::Resolved again;
    int dir = directory_of(*at, l);
    if (dir < 0 && posix::gone(errno)) {
        *err = posix::with_fresh_retry(path, true, again, [&](const posix::Resolved& r, bool) {
            dir = directory_of(r, l);
            return dir < 0 ? errno : 0;
        });
        at = &again;
    } else if (dir < 0) {
        *err = errno;
    }
    if (dir < 0) return Created::FAILED;
    l.name = at->name();
    l.host_dir = at->dir();
    l.replaces = old.kind != NameState::NONE;
    l.dir = dir;
    take_dir(l);
    int fd = new_file(l);
    // The listing it replaces keeps its permissions, where the new file
    // did not get them from the umask already and the file system lets it:
    // a refusal (FUSE views, network mounts) costs no listing.
    if (fd >= 0 && old.kind == NameState::REGULAR && old.attributes != (0666 & ~creation_mask()) &&
        fchmod(fd, old.attributes) != 0 && !refused(errno)) {
        *err = errno;
        ::close(fd);
        remove_scratch(l);
        fd = -1;
    } else if (fd < 0) {
        *err = errno;
    }
    if (fd < 0) {
        let_dir_go(l);
        return Created::FAILED;
    }
    l.fd = fd;
    l.behind = posix::Behind{fd, posix::Behind::REGULAR};
    return Created::CREATED;
}

bool Listing::write(const char* s, std::size_t n, int* err) {
    if (!is_open()) {
        *err = EBADF;
        return false;
    }
    return posix::write_out(state_.fd, &state_.behind, true, s, n, err);
}

bool Listing::write_behind(const char* s, std::size_t n, int* err) {
    if (!is_open()) {
        *err = EBADF;
        return false;
    }
    return posix::send_behind(state_.behind, true, s, n, err);
}

char* Listing::lend() { return is_open() ? posix::lend_behind(state_.behind) : nullptr; }

namespace {

// keep() of an open listing, its directory still held.  A listing under a
// scratch name is closed and renamed onto its name.  An unnamed one, once
// what went behind is out, is linked at the name where no file had it;
// else it is linked under a scratch name and renamed onto the listing's.
// It is closed before the rename, or, linked at its name, the link is
// undone if the close fails: what a close reports (a file system that
// writes on close) is as much a failed write as any.
Listing::Kept give_name(ListingState& l, int* err) {
    const int fd = l.fd;
    int e = 0;
    if (!l.unnamed) {
        l.fd = -1;
        if ((e = posix::close_out(fd, &l.behind, true))) {
            remove_scratch(l);
            *err = e;
            return Listing::NOT_WRITTEN;
        }
        if (::renameat(l.dir, l.scratch.c_str(), l.dir, l.name.c_str()) != 0) {
            *err = errno;
            remove_scratch(l);
            return Listing::NOT_NAMED;
        }
        posix::note_created(l.host_dir, l.name);   // the directory stays open for the next listing in it
        return Listing::KEPT;
    }
    if ((e = posix::wait_behind(l.behind, true))) {
        l.fd = -1;
        posix::close_out(fd, &l.behind, true);
        *err = e == posix::GAVE_UP ? EINTR : e;
        return Listing::NOT_WRITTEN;
    }
    l.fd = -1;
    bool at_name = false, at_scratch = false;
    if (!l.replaces) {
        at_name = link_unnamed(fd, l.dir, l.name.c_str()) == 0;
        if (!at_name && errno != EEXIST) e = errno;   // one made meanwhile is replaced, as by a rename
    }
    if (!at_name && !e) {
        at_scratch = make_scratch(l, fd) == 0;
        if (!at_scratch) e = errno;
    }
    // A close that fails is a write that failed (a network file system
    // says so there), whatever name the file has by then.
    const int closed = posix::close_out(fd, &l.behind, true);
    if (!e && !closed && at_scratch && ::renameat(l.dir, l.scratch.c_str(), l.dir, l.name.c_str()) != 0) e = errno;
    if ((e || closed) && at_name) ::unlinkat(l.dir, l.name.c_str(), 0);
    if ((e || closed) && at_scratch) ::unlinkat(l.dir, l.scratch.c_str(), 0);
    if (e || closed) {
        *err = e ? e : closed;
        return e ? Listing::NOT_NAMED : Listing::NOT_WRITTEN;
    }
    posix::note_created(l.host_dir, l.name);
    return Listing::KEPT;
}

}  // namespace

Listing::Kept Listing::keep(int* err) {
    if (!is_open()) {
        *err = EBADF;
        return NOT_WRITTEN;
    }
    const Kept kept = give_name(state_, err);
    let_dir_go(state_);
    return kept;
}

void Listing::discard() {
    ListingState& l = state_;
    if (!is_open()) return;
    const int fd = l.fd;
    l.fd = -1;
    posix::close_out(fd, &l.behind, true);
    remove_scratch(l);
    let_dir_go(l);
}

}  // namespace dos::host
