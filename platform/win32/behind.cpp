#include "behind.h"

#include "../host.h"
#include "../write_ring.h"
#include "win32.h"

#include <cerrno>
#include <cstring>

namespace dos::win32 {

namespace {

SRWLOCK srw = SRWLOCK_INIT;
CONDITION_VARIABLE handed = CONDITION_VARIABLE_INIT, done = CONDITION_VARIABLE_INIT;
enum { NOT_YET, RUNNING, NONE } writer = NOT_YET;

struct WinSync {
    using File = HANDLE;
    using Owner = Behind;
    static void lock() { AcquireSRWLockExclusive(&srw); }
    static void unlock() { ReleaseSRWLockExclusive(&srw); }
    static void wait_handed() { SleepConditionVariableSRW(&handed, &srw, INFINITE, 0); }
    static void tell_handed() { WakeConditionVariable(&handed); }
    static void tell_done() { WakeAllConditionVariable(&done); }
    // Waits for 50 ms at most, so that an interrupt, which wakes no
    // condition, is seen within that.  False, without waiting, once the run
    // is interrupted.
    static bool wait_done(bool) {
        if (host::interrupted()) return false;
        SleepConditionVariableSRW(&done, &srw, 50, 0);
        return true;
    }
    static int write_all(HANDLE f, const char* s, std::size_t n) {
        int err = 0;
        return host::write(reinterpret_cast<host::handle>(f), s, n, &err) ? 0 : err;
    }
};

WriteRing<WinSync> ring;

DWORD WINAPI write_slots(void*) { ring.write_slots(); }

// Whether the process may run on more than one processor: the decoding
// and the writes then go on side by side.
bool processors_to_spare() {
    DWORD_PTR mine, system;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &mine, &system)) return false;
    return (mine & (mine - 1)) != 0;
}

bool start_writer() {
    if (!processors_to_spare()) return false;
    HANDLE t = CreateThread(nullptr, 0, write_slots, nullptr, 0, nullptr);
    if (!t) return false;
    CloseHandle(t);   // it runs until the process ends
    return true;
}

}  // namespace

int write_behind(Behind& b, const char* s, std::size_t n, int* err) {
    return ring.hand_over(b, static_cast<HANDLE>(b.file), s, n, false, err, [] {
        if (writer == NOT_YET) writer = start_writer() ? RUNNING : NONE;
        return writer == RUNNING;
    });
}

char* lend_behind(Behind& b) {
    return ring.lend(b, [] { return writer == RUNNING; });
}

void give_back_behind(Behind& b) { ring.give_back(b); }

int wait_behind(Behind& b) { return ring.wait(b, false); }

void forget_behind(Behind& b) { ring.forget(b); }

}  // namespace dos::win32
