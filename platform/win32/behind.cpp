#include "behind.h"

#include "../host.h"
#include "win32.h"

#include <cerrno>
#include <cstring>

namespace dos::win32 {

namespace {

// A few buffers' worth ahead of the file: one being written, the others
// filled meanwhile.  A slot's owner is null once forgotten.
constexpr unsigned SLOTS = 3;
struct Slot {
    Behind* owner;
    HANDLE file;
    std::size_t len;
    char data[WRITE_BUFFER];
};
Slot slots[SLOTS];
unsigned oldest = 0, queued = 0;   // the slots handed over and not yet written

SRWLOCK lock = SRWLOCK_INIT;
CONDITION_VARIABLE handed = CONDITION_VARIABLE_INIT, done = CONDITION_VARIABLE_INIT;
enum { NOT_YET, RUNNING, NONE } writer = NOT_YET;

// Waits on `cond` under the lock, for 50 ms at most, so that an interrupt,
// which wakes no condition, is seen within that.  False, without waiting,
// once the run is interrupted.
bool wait_piece(CONDITION_VARIABLE* cond) {
    if (host::interrupted()) return false;
    SleepConditionVariableSRW(cond, &lock, 50, 0);
    return true;
}

int write_all(HANDLE f, const char* s, std::size_t n) {
    int err = 0;
    return host::write(reinterpret_cast<host::handle>(f), s, n, &err) ? 0 : err;
}

DWORD WINAPI write_slots(void*) {
    AcquireSRWLockExclusive(&lock);
    for (;;) {
        while (queued == 0) SleepConditionVariableSRW(&handed, &lock, INFINITE, 0);
        Slot& s = slots[oldest];
        // Nothing goes out after a failure, nor for a file forgotten.
        const bool lost = !s.owner || s.owner->err != 0;
        ReleaseSRWLockExclusive(&lock);
        const int e = lost ? 0 : write_all(s.file, s.data, s.len);
        AcquireSRWLockExclusive(&lock);
        // Forgotten meanwhile, its owner may be gone: it is not told.
        if (Behind* b = s.owner) {
            if (e) b->err = e;
            --b->queued;
        }
        oldest = (oldest + 1) % SLOTS;
        --queued;
        WakeAllConditionVariable(&done);
    }
}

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
    AcquireSRWLockExclusive(&lock);
    if (writer == NOT_YET) writer = start_writer() ? RUNNING : NONE;
    const bool ahead = writer == RUNNING;
    bool waiting = true;
    while (ahead && n && !b.err && waiting) {
        while (queued == SLOTS && (waiting = wait_piece(&done))) {
        }
        if (!waiting) break;
        // The one slot past those handed over is the caller's alone.
        Slot& slot = slots[(oldest + queued) % SLOTS];
        const std::size_t k = n < sizeof slot.data ? n : sizeof slot.data;
        ReleaseSRWLockExclusive(&lock);
        slot.owner = &b;
        slot.file = static_cast<HANDLE>(b.file);
        slot.len = k;
        std::memcpy(slot.data, s, k);
        AcquireSRWLockExclusive(&lock);
        ++queued;
        ++b.queued;
        WakeConditionVariable(&handed);
        s += k;
        n -= k;
    }
    const int e = !ahead ? 0 : b.err ? b.err : waiting ? 0 : EINTR;
    if (ahead) b.err = 0;   // told now: a later write is tried again
    ReleaseSRWLockExclusive(&lock);
    if (e) *err = e;
    return e ? -1 : ahead ? 1 : 0;
}

int wait_behind(Behind& b) {
    AcquireSRWLockExclusive(&lock);
    bool waiting = true;
    while (b.queued && (waiting = wait_piece(&done))) {
    }
    const int e = waiting ? b.err : GAVE_UP;
    if (waiting) b.err = 0;   // told now
    ReleaseSRWLockExclusive(&lock);
    return e;
}

void forget_behind(Behind& b) {
    AcquireSRWLockExclusive(&lock);
    for (unsigned i = 0; i < queued; ++i) {
        Slot& s = slots[(oldest + i) % SLOTS];
        if (s.owner == &b) s.owner = nullptr;
    }
    b.queued = 0;
    ReleaseSRWLockExclusive(&lock);
}

}  // namespace dos::win32
