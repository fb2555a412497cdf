// Faults for the tests to inject, loaded into a program with LD_PRELOAD:
// reads of one file that fail past an offset, writes to one file that
// fail for a while, chmod calls that are refused.  The environment chooses
// them, and only the tests set it:
//
//   FAULTS_READ=PATH         reads of the file at PATH (the same device and
//                            inode, under any name) ...
//   FAULTS_READ_AFTER=N      ... give the bytes before offset N (default 0),
//                            then fail with
//   FAULTS_READ_ERRNO=E      errno E (default EIO)
//
//   FAULTS_WRITE=PATH        writes to the file at PATH: after
//   FAULTS_WRITE_SKIP=K      the first K of them (default 0), which go out,
//   FAULTS_WRITE_TIMES=T     the next T (default: all the rest) fail with
//   FAULTS_WRITE_ERRNO=E     errno E (default ENOSPC), and later ones go out
//
//   FAULTS_CHMOD_ERRNO=E     every chmod, fchmod and fchmodat fails with E
//
//   FAULTS_CLOSE_IN=DIR      closing a file open for writing in DIR (named
//                            or not) closes it, then says EIO, as a network
//                            file system does when the last writes failed
//
// A file is known by what stat() says of PATH when the program starts.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

struct Target {
    bool set = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

long number(const char* name, long otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : otherwise;
}

Target target(const char* name) {
    Target t;
    struct stat st;
    const char* path = std::getenv(name);
    if (path && *path && ::stat(path, &st) == 0) {
        t.set = true;
        t.dev = st.st_dev;
        t.ino = st.st_ino;
    }
    return t;
}

bool is(const Target& t, int fd) {
    struct stat st;
    return t.set && ::fstat(fd, &st) == 0 && st.st_dev == t.dev && st.st_ino == t.ino;
}

Target read_file, write_file;
long read_after = 0, read_errno = EIO;
long write_skip = 0, write_times = LONG_MAX, write_errno = ENOSPC;
long chmod_errno = 0;
// DIR's real path and a slash, or empty.  Plain bytes: close() is called
// while the loader runs, before any constructor of ours.
char close_in[PATH_MAX + 1];
std::size_t close_len = 0;
std::atomic<long> writes{0};   // to write_file so far; the writing may be any thread's

__attribute__((constructor)) void start() {
    read_file = target("FAULTS_READ");
    read_after = number("FAULTS_READ_AFTER", 0);
    read_errno = number("FAULTS_READ_ERRNO", EIO);
    write_file = target("FAULTS_WRITE");
    write_skip = number("FAULTS_WRITE_SKIP", 0);
    write_times = number("FAULTS_WRITE_TIMES", LONG_MAX);
    write_errno = number("FAULTS_WRITE_ERRNO", ENOSPC);
    chmod_errno = number("FAULTS_CHMOD_ERRNO", 0);
    const char* dir = std::getenv("FAULTS_CLOSE_IN");
    if (dir && *dir && ::realpath(dir, close_in)) {
        close_len = std::strlen(close_in);
        close_in[close_len++] = '/';
    }
}

// Whether fd is a file open for writing directly in close_in.  An unnamed
// one reads as "DIR/#123 (deleted)".
bool closes_badly(int fd) {
    if (!close_len) return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return false;
    char link[PATH_MAX];
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(self, link, sizeof link - 1);
    if (n <= 0) return false;
    link[n] = 0;
    return std::strncmp(link, close_in, close_len) == 0 && !std::strchr(link + close_len, '/');
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buf, size_t n) {
    static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    if (is(read_file, fd)) {
        off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0 && at >= read_after) {
            errno = static_cast<int>(read_errno);
            return -1;
        }
        if (at >= 0 && n > static_cast<size_t>(read_after - at)) n = static_cast<size_t>(read_after - at);
    }
    return real(fd, buf, n);
}

ssize_t write(int fd, const void* buf, size_t n) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (is(write_file, fd)) {
        long k = writes++;
        if (k >= write_skip && k - write_skip < write_times) {
            errno = static_cast<int>(write_errno);
            return -1;
        }
    }
    return real(fd, buf, n);
}

int close(int fd) {
    static const auto real = next<int (*)(int)>("close");
    const bool bad = closes_badly(fd);
    const int r = real(fd);
    if (r == 0 && bad) {
        errno = EIO;
        return -1;
    }
    return r;
}

int chmod(const char* path, mode_t mode) {
    static const auto real = next<int (*)(const char*, mode_t)>("chmod");
    if (chmod_errno) {
        errno = static_cast<int>(chmod_errno);
        return -1;
    }
    return real(path, mode);
}

int fchmod(int fd, mode_t mode) {
    static const auto real = next<int (*)(int, mode_t)>("fchmod");
    if (chmod_errno) {
        errno = static_cast<int>(chmod_errno);
        return -1;
    }
    return real(fd, mode);
}

int fchmodat(int dir, const char* path, mode_t mode, int flags) {
    static const auto real = next<int (*)(int, const char*, mode_t, int)>("fchmodat");
    if (chmod_errno) {
        errno = static_cast<int>(chmod_errno);
        return -1;
    }
    return real(dir, path, mode, flags);
}

}  // extern "C"
