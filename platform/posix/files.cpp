#include "../host.h"
#include "files.h"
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

// The last step of `r` is reached through the current directory where it
// lies there: that directory is held open, and its path, looked at once
// for the file (posix::look_again), need not be walked again.
int dir_of(const posix::Resolved& r) { return r.held >= 0 ? r.held : AT_FDCWD; }
const char* path_of(const posix::Resolved& r) { return r.held >= 0 ? r.name() : r.host.c_str(); }

// Opened without blocking, should it be a FIFO with no writer or a device;
// O_NONBLOCK means nothing to a regular file.
int open_quietly(const posix::Resolved& r, int flags) {
    return ::openat(dir_of(r), path_of(r), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

// One for the databases, kept so that its path's room is had once.
posix::Resolved input_path;

// The behind-writes of the console streams, by the handles they keep for
// the whole run.  Every other handle given to write() is a database's, or
// a file the checks read.
posix::Behind console_behind[2] = {{STDOUT_FILENO}, {STDERR_FILENO}};
posix::Behind* behind_of(handle h) {
    return h == STDOUT_FILENO ? &console_behind[0] : h == STDERR_FILENO ? &console_behind[1] : nullptr;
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

}  // namespace dos::host

namespace dos::posix {

bool write_out(int fd, Behind* b, bool listing, const char* s, std::size_t n, int* err) {
    // The listing stops at a signal; what the console was given is still
    // to reach it, for a moment (give_up).  Nothing goes into a listing
    // after a failure; the console is told of it and tries these bytes all
    // the same.
    int behind = b ? wait_behind(*b, listing) : 0;
    if (behind == GAVE_UP) behind = EINTR;
    if (behind && (listing || behind == EINTR)) {
        *err = behind;
        return false;
    }
    while (n) {
        if (give_up(listing)) {
            *err = EINTR;
            return false;
        }
        ssize_t put = ::write(fd, s, n);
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

bool send_behind(Behind& b, bool listing, const char* s, std::size_t n, int* err) {
    if (give_up(listing)) {
        *err = EINTR;
        return false;
    }
    const int handed = write_behind(b, s, n, listing, err);
    if (handed > 0) return true;
    if (handed == 0) return write_out(b.fd, &b, listing, s, n, err);
    // An earlier write failed, and is told: the console tries these bytes,
    // unless the run is ending.
    int also = 0;
    if (!listing && *err != EINTR) write_out(b.fd, &b, listing, s, n, &also);
    return false;
}

int close_out(int fd, Behind* b, bool listing) {
    if (b) give_back_behind(*b);
    const int behind = b ? wait_behind(*b, listing) : 0;
    if (behind == GAVE_UP) {
        forget_behind(*b);
        return EINTR;
    }
    const int e = ::close(fd) == 0 ? 0 : errno;
    return behind ? behind : e;
}

}  // namespace dos::posix

namespace dos::host {

bool write(handle h, const char* s, std::size_t n, int* err) {
    return posix::write_out(static_cast<int>(h), behind_of(h), false, s, n, err);
}

bool write_behind(handle h, const char* s, std::size_t n, int* err) {
    posix::Behind* b = behind_of(h);
    return b ? posix::send_behind(*b, false, s, n, err) : write(h, s, n, err);
}

int close(handle h) {
    posix::Behind* b = behind_of(h);
    // A database's conversion has ended: the next file's, or search's,
    // resolution looks at the current directory again, since it may have
    // been renamed or removed meanwhile.  Till then (from a search to the
    // creation of its first match's listing, or from a file's open to its
    // listing's) one look serves every resolution.
    if (!b) posix::look_again();
    return posix::close_out(static_cast<int>(h), b, false);
}

InFile::Open open_input(const char* path, handle* h, FileInfo* info, int* err) {
    InFile::Open made = InFile::FAILED;
    *err = posix::with_fresh_retry(path, false, input_path, [&](const posix::Resolved& r, bool) {
        // Nothing but a regular file is opened at all: opening a device can
        // do something of its own.  What the directory's listing knows to be
        // one needs no look of its own; the check after the open stays.
        struct stat st;
        if (r.kind != posix::Kind::REGULAR) {
            if (fstatat(dir_of(r), path_of(r), &st, 0) != 0) return errno;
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

bool examine_name(const char* path, NameState* found, int* err) {
    *found = NameState{};
    struct stat st;
    bool there = false;
    *err = posix::with_fresh_retry(path, true, found->place, [&](const posix::Resolved& r, bool fresh) {
        if (!r.exists) return 0;
        there = fstatat(dir_of(r), path_of(r), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (there) return 0;
        // Gone since the directory was read, even by a fresh read: missing.
        return posix::gone(errno) && fresh ? 0 : errno;
    });
    if (*err) return false;
    if (!there) return true;
    if (S_ISLNK(st.st_mode)) {
        found->kind = NameState::LINK;
    } else if (S_ISDIR(st.st_mode)) {
        found->kind = NameState::DIRECTORY;
    } else if (!S_ISREG(st.st_mode)) {
        found->kind = NameState::OTHER;
    } else {
        found->kind = NameState::REGULAR;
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
            faccessat(dir_of(found->place), path_of(found->place), W_OK, AT_EACCESS) != 0 && errno == EACCES);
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

const char* error_text(int code) { return std::strerror(code); }

}  // namespace dos::host
