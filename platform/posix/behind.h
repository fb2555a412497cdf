// Writes to regular files handed to a thread of their own, so that the
// system's copying of a long listing into the file goes on while the
// program decodes the next part of it.  The bytes are copied first: the
// caller may fill its buffer again at once.  Writes of one file go out in
// the order they were handed over, and those of all files too.
#pragma once

#include <cstddef>

namespace dos::posix {

// A wait for a free slot, or for fd's writes to be done, ends when the run
// is asked to end (give_up(listing), signals.h): the write then fails with
// EINTR, and a wait_behind() gives GAVE_UP.

// Hands over n bytes for fd: 1 when handed over; -1 with *err set where
// an earlier write for fd failed, after which nothing handed over is
// written for it until the failure is told, or a signal ended the wait; 0
// where fd is no regular file or no thread can be had, and the caller
// writes them itself.
int write_behind(int fd, const char* s, std::size_t n, bool listing, int* err);
// Waits until every write handed over for fd is done: 0, or the error of
// the first that failed.  With `forget`, fd is about to be closed, and may
// be another file when it is next seen.  GAVE_UP where a signal ended the
// wait, with writes of fd still to go: fd is not forgotten.
constexpr int GAVE_UP = -1;
int wait_behind(int fd, bool forget, bool listing);
// Each of the two tells a failure once: a later write is tried again.

}  // namespace dos::posix
