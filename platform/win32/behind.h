// A listing's writes handed to a thread of their own, so that the system's
// copying of a long listing into the file goes on while the program
// decodes the next part of it.  The bytes are copied first, the caller
// filling its buffer again at once, but for those of the buffer it was
// lent, which go as they are.  Writes go out in the order they were
// handed over.  The thread is started only where the process may run on
// more than one processor: on one, it would only take turns with the
// decoding.
#pragma once

#include <cstddef>

namespace dos::win32 {

// A file written behind, as the listing holds it (host::Listing).  It
// outlives every write handed over for it, or is forgotten first.
struct Behind {
    void* file = nullptr;   // its HANDLE
    unsigned queued = 0;    // handed over and not yet written
    int err = 0;            // the first failure: nothing more goes out until it is told
};

// A wait for a free slot, or for a file's writes to be done, ends at
// Ctrl-C or Ctrl-Break (host::interrupted): the write then fails with
// EINTR, and a wait_behind() gives GAVE_UP.

// Hands over n bytes for b.file: 1 when handed over; -1 with *err set
// where an earlier write for it failed, after which nothing handed over is
// written for it until the failure is told, or an interrupt ended the
// wait; 0 where no thread writes behind, and the caller writes them itself.
int write_behind(Behind& b, const char* s, std::size_t n, int* err);
// A buffer of WRITE_BUFFER bytes for b to fill and hand over without a
// copy, once its writes go behind (a write_behind() went so): null where
// they do not, or another file holds the one there is.  Handed over, the
// buffer is gone, and lend_behind() gives the next; the same one until
// then.  give_back_behind() takes it back unused, as forget_behind() does.
char* lend_behind(Behind& b);
void give_back_behind(Behind& b);
// Waits until every write handed over for b is done: 0, or the error of
// the first that failed.  GAVE_UP where an interrupt ended the wait, with
// writes still to go.
constexpr int GAVE_UP = -1;
int wait_behind(Behind& b);
// Each of the two tells a failure once: a later write is tried again.

// Drops what is still to be written for b, given up on, and takes back its
// lent buffer: the write going out meanwhile, if any, ends without b,
// which may go at once.  Its handle must stay open, since its value, given
// to another file, would lead that write there.
void forget_behind(Behind& b);

}  // namespace dos::win32
