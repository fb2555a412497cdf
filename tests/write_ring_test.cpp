// The ring of write slots, turned by hand: a writer whose turns run only
// while the program waits for a free slot, so that what it does meanwhile
// comes at a known moment.
#include "platform/write_ring.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace {

struct Owner {
    unsigned queued = 0;
    int err = 0;
};

struct HandSync;
dos::WriteRing<HandSync>& ring();

// One thread: the lock is nothing, and a wait for a free slot is the
// writer's turn, whose writes fail once `failing` is set.
struct HandSync {
    using File = int;
    using Owner = ::Owner;
    static inline bool failing = false;
    static inline int waits = 0;
    static void lock() {}
    static void unlock() {}
    static void wait_handed() {}
    static void tell_handed() {}
    static void tell_done() {}
    static bool wait_done(bool) {
        ++waits;
        ring().write_oldest();
        return true;
    }
    static int write_all(int, const char*, std::size_t) { return failing ? ENOSPC : 0; }
};

dos::WriteRing<HandSync>& ring() {
    static dos::WriteRing<HandSync> r;   // large: not on the stack
    return r;
}

// A lent buffer handed over once the file's write failed would be written
// into by its stream again, which takes it to be its own on being told of
// the failure, while the ring gives it to the next slot.
TEST(WriteRing, ALentBufferStaysTheStreamsWhenAWriteFailsDuringTheWait) {
    Owner b;
    const auto ahead = [] { return true; };
    char* lent = ring().lend(b, ahead);
    ASSERT_NE(lent, nullptr);
    HandSync::failing = true;   // from the writer's first turn, which comes with the ring full
    for (int i = 0; i < 16 && !HandSync::waits; ++i) {
        std::memset(lent, 'a' + i, 16);
        int err = 0;
        const int handed = ring().hand_over(b, 1, lent, 16, true, &err, ahead);
        if (HandSync::waits) {
            EXPECT_EQ(handed, -1);
            EXPECT_EQ(err, ENOSPC);
            EXPECT_EQ(ring().lend(b, ahead), lent);
            break;
        }
        ASSERT_EQ(handed, 1) << i;
        char* next = ring().lend(b, ahead);
        ASSERT_NE(next, lent) << "handed over, the buffer is the slot's";
        lent = next;
    }
    EXPECT_EQ(HandSync::waits, 1);
    ring().forget(b);
}

}  // namespace
