// The default drive and the current directories of C: and D:, which the
// path routines must leave as they found them.
#pragma once

#include "platform/dos.h"

#include <string>

// The current directory of drive `drive` (A is 1), "" if it has none.
inline std::string cwd_of(unsigned drive) {
    unsigned was, n;
    dos::_dos_getdrive(&was);
    dos::_dos_setdrive(drive, &n);
    char buf[dos::MAX_PATHLEN];
    std::string s = dos::getcwd(buf, sizeof buf) ? buf : "";
    dos::_dos_setdrive(was, &n);
    return s;
}

struct DriveState {
    unsigned current;
    std::string c, d;
    bool operator==(const DriveState&) const = default;
};

inline DriveState drive_state() {
    DriveState s;
    dos::_dos_getdrive(&s.current);
    s.c = cwd_of(3);
    s.d = cwd_of(4);
    return s;
}
