// The signals that end a run, caught (signals.cpp).
#pragma once

namespace dos::posix {

// Catches SIGINT, SIGTERM and SIGHUP (dos::interrupted()), and makes a
// write past the file-size limit fail rather than end the program.
void catch_signals();

}  // namespace dos::posix
