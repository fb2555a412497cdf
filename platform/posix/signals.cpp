// The signals that end a run: caught, so that the listing being written is
// removed and the report so far reaches standard output before the program
// ends as the signal would have ended it.
#include "../host.h"
#include "signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

namespace dos::host {

namespace {

volatile sig_atomic_t caught = 0;

void note(int sig) { caught = sig; }

constexpr int ending[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

int interrupted() { return caught; }

void end_interrupted(int sig) {
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

}  // namespace dos::host

namespace dos::posix {

void catch_signals() {
    // Without SA_RESTART, a read or write that waits is cut short at once.
    struct sigaction on = {};
    on.sa_handler = host::note;
    sigemptyset(&on.sa_mask);
    for (int sig : host::ending) {
        struct sigaction was;
        // One the program was started to ignore (nohup) stays ignored.
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler != SIG_IGN) sigaction(sig, &on, nullptr);
    }
    // Past the file-size limit a write fails with EFBIG, reported like any
    // other failed write, and the run goes on.
    signal(SIGXFSZ, SIG_IGN);
}

namespace {

volatile sig_atomic_t moment_over = 0;

void end_of_moment(int) { moment_over = 1; }

}  // namespace

bool give_up(bool listing) {
    if (!host::interrupted()) return false;
    if (listing) return true;
    static bool timed = false;
    if (!timed) {
        timed = true;
        // A second for the console, then a tick every 50 ms: each cuts
        // short a write that waits, whenever it began.
        struct sigaction on = {};
        on.sa_handler = end_of_moment;
        sigemptyset(&on.sa_mask);
        sigaction(SIGALRM, &on, nullptr);
        sigset_t ticks;
        sigemptyset(&ticks);
        sigaddset(&ticks, SIGALRM);
        pthread_sigmask(SIG_UNBLOCK, &ticks, nullptr);   // should it have come blocked
        const itimerval moment = {{0, 50000}, {1, 0}};
        setitimer(ITIMER_REAL, &moment, nullptr);
    }
    return moment_over;
}

}  // namespace dos::posix
