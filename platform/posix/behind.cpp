#include "behind.h"

#include "../host.h"
#include "signals.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace dos::posix {

namespace {

// A few buffers' worth ahead of the file: one being written, the others
// filled meanwhile.
constexpr unsigned SLOTS = 3;
struct Slot {
    int fd;
    std::size_t len;
    char data[WRITE_BUFFER];
};
Slot slots[SLOTS];
unsigned oldest = 0, queued = 0;   // the slots handed over and not yet written

// What is known of each file written: the listing and the console streams,
// at most, at one time.
struct File {
    int fd = -1;
    bool regular = false;
    unsigned queued = 0;
    int err = 0;   // the first failure: nothing more goes out until it is told
};
File files[4];

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t handed = PTHREAD_COND_INITIALIZER, done = PTHREAD_COND_INITIALIZER;
enum { NOT_YET, RUNNING, NONE } writer = NOT_YET;

// Waits on `cond` under the lock, for 50 ms at most: a signal does not end
// a wait on a condition, so it is waited for in pieces.  False, without
// waiting, once the run gives up (signals.h).
bool wait_piece(pthread_cond_t* cond, bool listing) {
    if (give_up(listing)) return false;
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += 50000000;
    if (until.tv_nsec >= 1000000000) {
        until.tv_nsec -= 1000000000;
        ++until.tv_sec;
    }
    pthread_cond_timedwait(cond, &lock, &until);
    return true;
}

// Under the lock.
File* file_of(int fd) {
    for (File& f : files)
        if (f.fd == fd) return &f;
    return nullptr;
}

int write_all(int fd, const char* s, std::size_t n) {
    while (n) {
        ssize_t put = ::write(fd, s, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        s += put;
        n -= static_cast<std::size_t>(put);
    }
    return 0;
}

void* write_slots(void*) {
    pthread_mutex_lock(&lock);
    for (;;) {
        while (queued == 0) pthread_cond_wait(&handed, &lock);
        Slot& s = slots[oldest];
        File* f = file_of(s.fd);
        const bool lost = f->err != 0;   // nothing goes out after a failure
        pthread_mutex_unlock(&lock);
        const int e = lost ? 0 : write_all(s.fd, s.data, s.len);
        pthread_mutex_lock(&lock);
        if (e) f->err = e;
        --f->queued;
        oldest = (oldest + 1) % SLOTS;
        --queued;
        pthread_cond_broadcast(&done);
    }
}

// The writing thread takes none of the signals that end a run: they reach
// the program's own thread, whose reads and writes they cut short.
bool start_writer() {
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &was);
    pthread_t t;
    bool made = pthread_create(&t, nullptr, write_slots, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    if (made) pthread_detach(t);
    return made;
}

// A second thread pays only where another processor can run it: on one,
// it takes turns with the program's own thread and adds its switches and
// copies to the work.  Where the run's processors cannot be told, one is
// assumed to be free beside it.
bool processors_to_spare() {
#if defined(CPU_COUNT)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 1;
#endif
    return sysconf(_SC_NPROCESSORS_ONLN) != 1;
}

// The file fd is, noted at its first write behind; null where it is no
// regular file or too many are open.  Under the lock.
File* behind_file(int fd) {
    if (File* f = file_of(fd)) return f->regular ? f : nullptr;
    File* f = file_of(-1);
    struct stat st;
    if (!f || fstat(fd, &st) != 0) return nullptr;
    f->fd = fd;
    f->regular = S_ISREG(st.st_mode);
    f->queued = 0;
    f->err = 0;
    return f->regular ? f : nullptr;
}

}  // namespace

int write_behind(int fd, const char* s, std::size_t n, bool listing, int* err) {
    pthread_mutex_lock(&lock);
    if (writer == NOT_YET) writer = processors_to_spare() && start_writer() ? RUNNING : NONE;
    File* f = writer == RUNNING ? behind_file(fd) : nullptr;
    bool waiting = true;
    while (f && n && !f->err && waiting) {
        while (queued == SLOTS && (waiting = wait_piece(&done, listing))) {
        }
        if (!waiting) break;
        // The one slot past those handed over is the caller's alone.
        Slot& slot = slots[(oldest + queued) % SLOTS];
        const std::size_t k = n < sizeof slot.data ? n : sizeof slot.data;
        pthread_mutex_unlock(&lock);
        slot.fd = fd;
        slot.len = k;
        std::memcpy(slot.data, s, k);
        pthread_mutex_lock(&lock);
        ++queued;
        ++f->queued;
        pthread_cond_signal(&handed);
        s += k;
        n -= k;
    }
    const int e = f ? f->err ? f->err : waiting ? 0 : EINTR : 0;
    if (f) f->err = 0;   // told now: a later write is tried again
    pthread_mutex_unlock(&lock);
    if (e) *err = e;
    return e ? -1 : f ? 1 : 0;
}

int wait_behind(int fd, bool forget, bool listing) {
    pthread_mutex_lock(&lock);
    File* f = file_of(fd);
    int e = 0;
    if (f) {
        bool waiting = true;
        while (f->queued && (waiting = wait_piece(&done, listing))) {
        }
        e = waiting ? f->err : GAVE_UP;
        if (waiting) f->err = 0;   // told now
        if (forget && waiting) f->fd = -1;
    }
    pthread_mutex_unlock(&lock);
    return e;
}

}  // namespace dos::posix
