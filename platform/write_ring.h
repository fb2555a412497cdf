// The slots a writing thread takes a file's bytes from, for the hosts that
// write behind the program (posix/behind.cpp, win32/behind.cpp): a few
// buffers' worth ahead of the file, one being written, the others filled
// meanwhile, written in the order they were handed over.  One stream may
// fill a free slot's buffer in place, lent to it (lend()): handed over, it
// takes that slot's turn without a copy, and the stream is lent the
// buffer the slot held.  The host brings
// its lock and conditions, the wait that an interrupt ends, and the write
// itself, as `Sync`:
//
//   using File = ...;  using Owner = ...;   // Owner has `queued` and `err`
//   static void lock();  static void unlock();
//   static void wait_handed();               // under the lock, for as long as it takes
//   static void tell_handed();  static void tell_done();
//   static bool wait_done(bool listing);     // a piece of a wait; false once the run gives up
//   static int write_all(File f, const char* s, std::size_t n);   // 0 or an error code
#pragma once

#include "config.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace dos {

template <class Sync>
class WriteRing {
public:
    using File = typename Sync::File;
    using Owner = typename Sync::Owner;

    // Hands over n bytes for b, to go to f, where ahead() (asked under the
    // lock) says they go behind: 1 when handed over; -1 with *err set where
    // an earlier write for b failed, or the run gave up waiting for a slot;
    // 0 where they do not go behind, and the caller writes them itself.
    // Bytes in the buffer lent to b (lend()) go as they are, and b is lent
    // the buffer of the slot they take; any others are copied.
    template <class Ahead>
    int hand_over(Owner& b, File f, const char* s, std::size_t n, bool listing, int* err, Ahead ahead) {
        Sync::lock();
        const bool behind = ahead();
        bool waiting = true;
        while (behind && n && !b.err && waiting) {
            while (queued_ == SLOTS && (waiting = Sync::wait_done(listing))) {
            }
            // A write of b's that failed during the wait: nothing more goes,
            // and the buffer lent to b stays b's, as the caller, told of the
            // failure, takes it to be.
            if (!waiting || b.err) break;
            // The one slot past those handed over is the caller's alone.
            Slot& slot = slots_[(oldest_ + queued_) % SLOTS];
            std::size_t k = n < WRITE_BUFFER ? n : WRITE_BUFFER;
            if (s == lent_ && lent_to_ == &b) {
                lent_ = slot.data;
                slot.data = const_cast<char*>(s);
            } else {
                Sync::unlock();
                std::memcpy(slot.data, s, k);
                Sync::lock();
            }
            slot.owner = &b;
            slot.file = f;
            slot.len = k;
            ++queued_;
            ++b.queued;
            Sync::tell_handed();
            s += k;
            n -= k;
        }
        const int e = !behind ? 0 : b.err ? b.err : waiting ? 0 : EINTR;
        if (behind) b.err = 0;   // told now: a later write is tried again
        Sync::unlock();
        if (e) *err = e;
        return e ? -1 : behind ? 1 : 0;
    }

    // A buffer of WRITE_BUFFER bytes for b to fill, that hand_over() takes
    // as it is: the one lent to b already, the spare one where ahead()
    // (asked under the lock) says b's bytes go behind, else null.  It is
    // b's alone, the writing thread never touching it, until handed over
    // or given back.
    template <class Ahead>
    char* lend(Owner& b, Ahead ahead) {
        Sync::lock();
        if (!lent_to_ && ahead()) {
            lent_to_ = &b;
            lent_ = spare_;
        }
        char* const lent = lent_to_ == &b ? lent_ : nullptr;
        Sync::unlock();
        return lent;
    }

    // Takes back the buffer lent to b, if any: b will not touch it again.
    void give_back(Owner& b) {
        Sync::lock();
        take_back(b);
        Sync::unlock();
    }

    // Waits until every write handed over for b is done: 0, or the error
    // of the first that failed (told once); GAVE_UP where the run gave up
    // the wait, with writes still to go.
    static constexpr int GAVE_UP = -1;
    int wait(Owner& b, bool listing) {
        Sync::lock();
        bool waiting = true;
        while (b.queued && (waiting = Sync::wait_done(listing))) {
        }
        const int e = waiting ? b.err : GAVE_UP;
        if (waiting) b.err = 0;   // told now
        Sync::unlock();
        return e;
    }

    // Drops what is still to be written for b, and takes back its lent
    // buffer: the write going out meanwhile, if any, ends without b, which
    // may go at once.
    void forget(Owner& b) {
        Sync::lock();
        for (unsigned i = 0; i < queued_; ++i) {
            Slot& s = slots_[(oldest_ + i) % SLOTS];
            if (s.owner == &b) s.owner = nullptr;
        }
        b.queued = 0;
        take_back(b);
        Sync::unlock();
    }

    // The writing thread's loop: it never returns.
    [[noreturn]] void write_slots() {
        Sync::lock();
        for (;;) write_oldest();
    }

    // One turn of the writing thread, under the lock: waits for a slot
    // handed over and writes it.
    void write_oldest() {
        while (queued_ == 0) Sync::wait_handed();
        Slot& s = slots_[oldest_];
        // Nothing goes out after a failure, nor for a file forgotten.
        const bool lost = !s.owner || s.owner->err != 0;
        Sync::unlock();
        const int e = lost ? 0 : Sync::write_all(s.file, s.data, s.len);
        Sync::lock();
        // Forgotten meanwhile, its owner may be gone: it is not told.
        if (Owner* b = s.owner) {
            if (e) b->err = e;
            --b->queued;
        }
        oldest_ = (oldest_ + 1) % SLOTS;
        --queued_;
        Sync::tell_done();
    }

    WriteRing() {
        for (unsigned i = 0; i < SLOTS; ++i) slots_[i].data = buffers_[i];
        spare_ = buffers_[SLOTS];
    }

private:
    // Under the lock.
    void take_back(Owner& b) {
        if (lent_to_ != &b) return;
        spare_ = lent_;
        lent_ = nullptr;
        lent_to_ = nullptr;
    }

    static constexpr unsigned SLOTS = 3;
    struct Slot {
        Owner* owner;   // null once forgotten
        File file;
        std::size_t len;
        char* data;     // one of buffers_, which slots and the lent buffer trade
    };
    Slot slots_[SLOTS];
    unsigned oldest_ = 0, queued_ = 0;   // the slots handed over and not yet written
    // One buffer more than the slots: lent out (lent_, to lent_to_), or
    // spare while none is.
    char buffers_[SLOTS + 1][WRITE_BUFFER];
    char* spare_ = nullptr;
    char* lent_ = nullptr;
    Owner* lent_to_ = nullptr;
};

}  // namespace dos
