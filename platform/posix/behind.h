// Writes to regular files handed to a thread of their own, so that the
// system's copying of a long listing into the file goes on while the
// program decodes the next part of it.  The bytes are copied first, the
// caller filling its buffer again at once, but for those of the buffer it
// was lent, which go as they are.  Writes of one file go out in
// the order they were handed over, and those of all files too.
#pragma once

#include <cstddef>

namespace dos::posix {

// A file written behind, as its writer holds it: a listing's in the
// listing (host::Listing), a console stream's beside the stream's handle.
// It outlives every write handed over for it, or is forgotten first.
struct Behind {
    int fd = -1;
    enum { UNKNOWN, REGULAR, OTHER } kind = UNKNOWN;   // only a regular file is written behind
    unsigned queued = 0;   // handed over and not yet written
    int err = 0;           // the first failure: nothing more goes out until it is told
};

// A wait for a free slot, or for a file's writes to be done, ends when the
// run is asked to end (give_up(listing), signals.h): the write then fails
// with EINTR, and a wait_behind() gives GAVE_UP.

// Hands over n bytes for b.fd: 1 when handed over; -1 with *err set where
// an earlier write for it failed, after which nothing handed over is
// written for it until the failure is told, or a signal ended the wait; 0
// where it is no regular file or no thread can be had, and the caller
// writes them itself.
int write_behind(Behind& b, const char* s, std::size_t n, bool listing, int* err);
// A buffer of WRITE_BUFFER bytes for b to fill and hand over without a
// copy, once its writes go behind (a write_behind() went so): null where
// they do not, or another file holds the one there is.  Handed over, the
// buffer is gone, and lend_behind() gives the next; the same one until
// then.  give_back_behind() takes it back unused, as forget_behind() and
// the close of b do.
char* lend_behind(Behind& b);
void give_back_behind(Behind& b);
// Waits until every write handed over for b is done: 0, or the error of
// the first that failed.  GAVE_UP where a signal ended the wait, with
// writes still to go.
constexpr int GAVE_UP = -1;
int wait_behind(Behind& b, bool listing);
// Each of the two tells a failure once: a later write is tried again.

// Drops what is still to be written for b, given up on, and takes back its
// lent buffer: the write going out meanwhile, if any, ends without b,
// which may go at once.  Its file stays open, since its descriptor, given
// to another file, would lead that write there.
void forget_behind(Behind& b);

}  // namespace dos::posix
