#include "behind.h"

#include "../host.h"
#include "../write_ring.h"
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

pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t handed = PTHREAD_COND_INITIALIZER, done = PTHREAD_COND_INITIALIZER;
enum { NOT_YET, RUNNING, NONE } writer = NOT_YET;

struct PosixSync {
    using File = int;
    using Owner = Behind;
    static void lock() { pthread_mutex_lock(&mutex); }
    static void unlock() { pthread_mutex_unlock(&mutex); }
    static void wait_handed() { pthread_cond_wait(&handed, &mutex); }
    static void tell_handed() { pthread_cond_signal(&handed); }
    static void tell_done() { pthread_cond_broadcast(&done); }
    // Waits for 50 ms at most: a signal does not end a wait on a
    // condition, so it is waited for in pieces.  False, without waiting,
    // once the run gives up (signals.h).
    static bool wait_done(bool listing) {
        if (give_up(listing)) return false;
        timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += 50000000;
        if (until.tv_nsec >= 1000000000) {
            until.tv_nsec -= 1000000000;
            ++until.tv_sec;
        }
        pthread_cond_timedwait(&done, &mutex, &until);
        return true;
    }
    static int write_all(int fd, const char* s, std::size_t n) {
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
};

WriteRing<PosixSync> ring;

void* write_slots(void*) { ring.write_slots(); }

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
    // The writer starts at the first regular file's write behind: until
    // then the process stays one thread, whose calls on descriptors the
    // system serves the quicker way.
    return ring.hand_over(b, b.fd, s, n, listing, err, [&] {
        if (!regular(b)) return false;
        if (writer == NOT_YET) writer = processors_to_spare() && start_writer() ? RUNNING : NONE;
        return writer == RUNNING;
    });
}

char* lend_behind(Behind& b) {
    return ring.lend(b, [&] { return writer == RUNNING && regular(b); });
}

void give_back_behind(Behind& b) { ring.give_back(b); }

int wait_behind(Behind& b, bool listing) { return ring.wait(b, listing); }

void forget_behind(Behind& b) { ring.forget(b); }

}  // namespace dos::posix
