// The drive table of the DOS view over the host filesystem, and the
// resolution of DOS paths to host paths through it.
#pragma once

#include "names.h"

#include <string>
#include <vector>

namespace dos::posix {

struct Resolved {
    int drive = 0;                    // 0 is A:
    std::vector<std::string> steps;   // host names below the drive's root
    bool exists = true;               // false: the last step is to be created
    Kind kind = Kind::UNKNOWN;        // the last step's, as its directory's listing gives it
};

// Resolves the DOS path `path`: an optional drive, then steps separated by
// \ or /, relative to the drive's current directory unless it starts with
// a separator.  "." and ".." are taken as steps ("..", at the root, stays
// there).  With `may_be_new`, a missing last step resolves to its
// upper-case name with exists false.  False when the drive does not exist,
// a step is missing, or the path is too long.
bool resolve(const char* path, bool may_be_new, Resolved* r);

// The host path of a resolved path.
std::string host_path(const Resolved& r);

}  // namespace dos::posix
