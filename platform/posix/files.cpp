#include "../host.h"
#include "drives.h"
#include "names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dos::host {

namespace {

FileId identity(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

// Opened without blocking, should it be a FIFO with no writer or a device;
// O_NONBLOCK means nothing to a regular file.  Within the directory that
// the cache holds open where it may, else through the whole path.
int open_quietly(const posix::Resolved& r, int flags) {
    return ::openat(r.base(), r.relative(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

// One per kind of use, kept so that their paths' room is had once.
posix::Resolved input_path, listing_path;

// Plain blocking writes to what is not a regular file.
void make_blocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

}  // namespace

long read(handle h, void* dst, std::size_t n, int* err) {
    for (;;) {
        ssize_t got = ::read(static_cast<int>(h), dst, n);
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) {
            *err = errno;
            return -1;
        }
    }
}

bool write(handle h, const char* s, std::size_t n, int* err) {
    while (n) {
        ssize_t put = ::write(static_cast<int>(h), s, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            return false;
        }
        s += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

int close(handle h) { return ::close(static_cast<int>(h)) == 0 ? 0 : errno; }

InFile::Open open_input(const char* path, handle* h, FileId* id, std::int64_t* size, int* err) {
    posix::Resolved& r = input_path;
    if (!posix::resolve(path, false, &r)) {
        *err = ENOENT;
        return InFile::FAILED;
    }
    // Nothing but a regular file is opened at all: opening a device can do
    // something of its own.  What the directory's listing knows to be one
    // needs no look of its own; the check after the open stays.
    struct stat st;
    if (r.kind != posix::Kind::REGULAR) {
        if (fstatat(r.base(), r.relative(), &st, 0) != 0) {
            *err = errno;
            return InFile::FAILED;
        }
        if (!S_ISREG(st.st_mode)) return InFile::NOT_REGULAR;
    }
    int fd = open_quietly(r, O_RDONLY);
    if (fd < 0) {
        *err = errno;
        return InFile::FAILED;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {   // replaced meanwhile
        ::close(fd);
        return InFile::NOT_REGULAR;
    }
    *h = fd;
    *id = identity(st);
    *size = st.st_size;
    return InFile::OPENED;
}

OutFile::Create create_output(const char* path, const FileId& input, handle* h, int* err) {
    posix::Resolved& r = listing_path;
    if (!posix::resolve(path, true, &r)) {
        *err = ENOENT;
        return OutFile::FAILED;
    }
    // A file that did not exist cannot be the one being read, nor anything
    // but an empty regular file.
    if (!r.exists) {
        int fd = open_quietly(r, O_WRONLY | O_CREAT | O_EXCL);
        if (fd >= 0) {
            posix::note_created(r.name());
            *h = fd;
            return OutFile::CREATED;
        }
        if (errno != EEXIST) {
            *err = errno;
            return OutFile::FAILED;
        }
    }
    // Opened without O_TRUNC: nothing is emptied before it is known not to
    // be the file being read.  Never through a symbolic link, which could
    // lead the listing anywhere (ELOOP).
    int fd = open_quietly(r, O_WRONLY | O_CREAT | O_NOFOLLOW);
    if (fd < 0) {
        *err = errno;
        return OutFile::FAILED;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *err = errno;
        ::close(fd);
        return OutFile::FAILED;
    }
    FileId me = identity(st);
    if (input.known && me.volume == input.volume && me.index == input.index) {
        ::close(fd);
        return OutFile::IS_INPUT;
    }
    if (!S_ISREG(st.st_mode)) make_blocking(fd);
    if (S_ISREG(st.st_mode) && st.st_size != 0 && ftruncate(fd, 0) != 0) {
        *err = errno;
        ::close(fd);
        return OutFile::FAILED;
    }
    *h = fd;
    return OutFile::CREATED;
}

const char* error_text(int code) { return std::strerror(code); }

}  // namespace dos::host
