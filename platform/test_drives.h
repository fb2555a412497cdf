// For tests and fuzzing, not for the program: a drive of the DOS view set
// up over a directory of the host's own, so that a test owns every drive it
// uses.  Only a POSIX host has one (platform/posix/drives.cpp); on Windows
// and DOS the drives are the system's.
#pragma once

namespace dos {

// Drive `letter` over host directory `root` (an absolute path), at `cwd`
// below it; false if either is no directory.
bool add_drive(char letter, const char* root, const char* cwd);

}  // namespace dos
