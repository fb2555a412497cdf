#include "../host.h"
#include "signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace dos::host {

namespace {

// The null device keeps nothing, so there is no order of texts in it to
// keep: both streams sent there stay buffered, as they do elsewhere.
bool is_null_device(const struct stat& st) {
    struct stat null;
    return S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && null.st_rdev == st.st_rdev;
}

}  // namespace

void console_start() {
    // A descriptor of 0, 1 or 2 left closed by whoever started the program
    // would go to the next file opened, and console text into a listing.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1) {
            int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null != fd) {
                // Nothing else is open yet, so /dev/null lands on fd itself;
                // if it cannot be had at all, nothing can be done safely.
                if (null >= 0) ::close(null);
                _exit(1);
            }
        }
    // Standard output is a report; a reader that went away must not end the
    // conversions.  A write to it then fails with EPIPE, and that is said
    // once at the end.
    signal(SIGPIPE, SIG_IGN);
    posix::catch_signals();
}

handle standard_output() { return STDOUT_FILENO; }
handle standard_error() { return STDERR_FILENO; }
bool is_terminal(handle h) { return isatty(static_cast<int>(h)) == 1; }

bool same_destination(handle a, handle b) {
    struct stat sa, sb;
    return fstat(static_cast<int>(a), &sa) == 0 && fstat(static_cast<int>(b), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino && !is_null_device(sa);
}
bool console_crlf() { return false; }

// A terminal shows the bytes of names as the locale reads them.
bool write_text(handle h, const char* s, std::size_t n, int* err) { return write(h, s, n, err); }

std::uint64_t clock_ms() {
    timespec t;
#ifdef CLOCK_MONOTONIC_COARSE   // Linux's, read without a trip to the kernel's clock source
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) != 0)   // named, not kept, by emscripten
#endif
        clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000 + static_cast<std::uint64_t>(t.tv_nsec) / 1000000;
}

}  // namespace dos::host
