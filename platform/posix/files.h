// What the files (files.cpp) and the listings (listing.cpp) of this host
// share: the resolution of a DOS path retried once afresh, and writes
// that wait for what went behind first.
#pragma once

#include "behind.h"
#include "drives.h"

#include <cerrno>
#include <cstddef>

namespace dos::posix {

// A name found in a kept listing is trusted, and its use confirms it: one
// gone since (ENOENT; ENOTDIR for a step no longer a directory) is looked
// up once more after a fresh read of the directories on the way.
inline bool gone(int err) { return err == ENOENT || err == ENOTDIR; }

// Resolves `path` into `r` and hands it to `use(r, fresh)`, which gives 0
// or an errno-style code; where either says the name is gone, the two are
// tried once more after a fresh read.  Gives the last code, 0 if none.
template <class Use>
int with_fresh_retry(const char* path, bool may_be_new, Resolved& r, Use use) {
    int err = 0;
    for (bool fresh : {false, true}) {
        err = resolve(path, may_be_new, &r, fresh) ? use(r, fresh) : r.error;
        if (!gone(err)) break;
    }
    return err;
}

// Writes all n bytes to `fd` once what went behind for it (`b`, where
// given) is out; a listing's write stops at a signal at once.  False with
// *err set.
bool write_out(int fd, Behind* b, bool listing, const char* s, std::size_t n, int* err);
// As write_out(), handing the bytes to the writing thread where it can.
bool send_behind(Behind& b, bool listing, const char* s, std::size_t n, int* err);
// Closes `fd` once what went behind for it is out, its lent buffer given
// back: 0 or an error code.  Given up on while a write of it may still be
// going, it is left open and `b` forgotten (forget_behind), with EINTR.
int close_out(int fd, Behind* b, bool listing);

}  // namespace dos::posix
