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
// filled meanwhile.  A slot's owner is null once forgotten.
constexpr unsigned SLOTS = 3;
struct Slot {
    Behind* owner;
    int fd;
    std::size_t len;
    char data[WRITE_BUFFER];
};
Slot slots[SLOTS];
unsigned oldest = 0, queued = 0;   // the slots handed over and not yet written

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
        // Nothing goes out after a failure, nor for a file forgotten.
        const bool lost = !s.owner || s.owner->err != 0;
        pthread_mutex_unlock(&lock);
        const int e = lost ? 0 : write_all(s.fd, s.data, s.len);
        pthread_mutex_lock(&lock);
        // Forgotten meanwhile, its owner may be gone: it is not told.
        if (Behind* b = s.owner) {
            if (e) b->err = e;
            --b->queued;
        }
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

// Whether b's file is written behind, told at its first write behind.
// Under the lock.
bool regular(Behind& b) {
    if (b.kind == Behind::UNKNOWN) {
        struct stat st;
        b.kind = fstat(b.fd, &st) == 0 && S_ISREG(st.st_mode) ? Behind::REGULAR : Behind::OTHER;
    }
    return b.kind == Behind::REGULAR;
}

}  // namespace

int write_behind(Behind& b, const char* s, std::size_t n, bool listing, int* err) {
    pthread_mutex_lock(&lock);
    if (writer == NOT_YET) writer = processors_to_spare() && start_writer() ? RUNNING : NONE;
    const bool ahead = writer == RUNNING && regular(b);
    bool waiting = true;
    while (ahead && n && !b.err && waiting) {
        while (queued == SLOTS && (waiting = wait_piece(&done, listing))) {
        }
        if (!waiting) break;
        // The one slot past those handed over is the caller's alone.
        Slot& slot = slots[(oldest + queued) % SLOTS];
        const std::size_t k = n < sizeof slot.data ? n : sizeof slot.data;
        pthread_mutex_unlock(&lock);
        slot.owner = &b;
        slot.fd = b.fd;
        slot.len = k;
        std::memcpy(slot.data, s, k);
        pthread_mutex_lock(&lock);
        ++queued;
        ++b.queued;
        pthread_cond_signal(&handed);
        s += k;
        n -= k;
    }
    const int e = !ahead ? 0 : b.err ? b.err : waiting ? 0 : EINTR;
    if (ahead) b.err = 0;   // told now: a later write is tried again
    pthread_mutex_unlock(&lock);
    if (e) *err = e;
    return e ? -1 : ahead ? 1 : 0;
}

int wait_behind(Behind& b, bool listing) {
    pthread_mutex_lock(&lock);
    bool waiting = true;
    while (b.queued && (waiting = wait_piece(&done, listing))) {
    }
    const int e = waiting ? b.err : GAVE_UP;
    if (waiting) b.err = 0;   // told now
    pthread_mutex_unlock(&lock);
    return e;
}

void forget_behind(Behind& b) {
    pthread_mutex_lock(&lock);
    for (unsigned i = 0; i < queued; ++i) {
        Slot& s = slots[(oldest + i) % SLOTS];
        if (s.owner == &b) s.owner = nullptr;
    }
    b.queued = 0;
    pthread_mutex_unlock(&lock);
}

}  // namespace dos::posix
