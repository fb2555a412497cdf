// The signals that end a run, caught (signals.cpp).
#pragma once

namespace dos::posix {

// Catches SIGINT, SIGTERM and SIGHUP (dos::interrupted()), and makes a
// write past the file-size limit fail rather than end the program.
void catch_signals();

// Whether a write, or a wait for one, gives up because the run was asked
// to end: a listing's at once; the console's once it has had a moment to
// take what was reported, so that a reader that does not read, or a
// paused terminal, cannot hold the run.  From that moment on, a write that
// waits is cut short every few milliseconds, so that it comes back here.
bool give_up(bool listing);

}  // namespace dos::posix
