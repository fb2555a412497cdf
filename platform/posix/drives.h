// The drive table of the DOS view over the host filesystem, and the
// resolution of DOS paths to host paths through it.
#pragma once

#include "names.h"

#include <fcntl.h>

#include <cstddef>
#include <string>

namespace dos::posix {

struct Resolved {
    int drive = 0;                // 0 is A:
    std::string host;             // the host path
    std::size_t name_at = 0;      // where the last step's host name starts in `host`
    bool exists = true;           // false: the last step is to be created
    Kind kind = Kind::UNKNOWN;    // the last step's, as its directory's listing gives it
    // The directory that holds the last step, open, while the path is
    // known to lead to it (list_dir); -1 if not.  Valid until the next
    // lookup.
    int at = -1;

    // The directory and path to hand to the *at calls: the last step
    // within `at` where there is one, else the whole host path.
    int base() const { return at >= 0 ? at : AT_FDCWD; }
    const char* relative() const { return at >= 0 ? host.c_str() + name_at : host.c_str(); }
    const char* name() const { return host.c_str() + name_at; }
};

// Resolves the DOS path `path`: an optional drive, then steps separated by
// \ or /, relative to the drive's current directory unless it starts with
// a separator.  "." and ".." are taken as steps ("..", at the root, stays
// there).  With `may_be_new`, a missing last step resolves to its
// upper-case name with exists false.  False when the drive does not exist,
// a step is missing, or the path is too long.
bool resolve(const char* path, bool may_be_new, Resolved* r);

}  // namespace dos::posix
