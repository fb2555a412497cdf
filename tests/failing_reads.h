// Faults put in front of another file for the streams (platform/through.h),
// for the tests.
#pragma once

#include "platform/through.h"

#include <cstdint>

// What another file reads (the host's, or one in memory), until `good`
// bytes have been read: then every read fails with `code`, as on a disk
// with a bad sector.  It writes, tells and closes as the other does.
struct FailingReads {
    FailingReads(dos::Through inner, std::uint64_t good, int code) : inner(inner), good(good), code(code) {}
    dos::Through through() { return {&calls, reinterpret_cast<std::intptr_t>(this)}; }

    dos::Through inner;
    std::uint64_t good, done = 0;
    int code;

    static const dos::FileCalls calls;
};
