// The drive table of the DOS view over the host filesystem, and the
// resolution of DOS paths to host paths through it.
#pragma once

#include "names.h"

#include <cstddef>
#include <string>

namespace dos::posix {

struct Resolved {
    int drive = 0;                // 0 is A:
    std::string host;             // the host path
    std::size_t name_at = 0;      // where the last step's host name starts in `host`
    bool exists = true;           // false: the last step is to be created
    Kind kind = Kind::UNKNOWN;    // the last step's, as its directory's listing gives it
    int error = 0;                // errno-style, when it could not be resolved
    std::string unlisted;         // then the host directory that could not be listed, if that was why
    // Where the last step's directory is the drive's current directory, the
    // descriptor it is held open by (a directory, for the *at calls), -1
    // elsewhere.  Valid while the drive stays in it.
    int held = -1;

    const char* name() const { return host.c_str() + name_at; }
    // The host directory that holds the last step, as names.h keys it.
    std::string dir() const { return host.substr(0, name_at > 1 ? name_at - 1 : name_at); }
};

// Resolves the DOS path `path`: an optional drive, then steps separated by
// \ or /, relative to the drive's current directory unless it starts with
// a separator.  "." and ".." are taken as steps ("..", at the root, stays
// there).  Steps along the current directory take its own host names;
// others are looked up in their directory's listing (names.h), read again
// on a miss or throughout with `fresh`; in a directory that cannot be
// listed, a step's upper-case spelling is looked at alone.  With
// `may_be_new`, a missing last step resolves to its upper-case name with
// exists false.  False, with `error`, when the drive does not exist, a
// step is missing, the path is too long, or it starts from a current
// directory that was removed (ENOENT).
bool resolve(const char* path, bool may_be_new, Resolved* r, bool fresh = false);

// A file's conversion has ended: each drive's current directory is looked
// at again, when next asked for, to tell whether it is still where its
// host path leads, and where it went if it was renamed.
void look_again();

// Host directory `dir` opened for the *at calls: searched through only,
// should it be one that may not be listed.  -1, with errno, if it cannot be.
int open_directory(const std::string& dir);

// The DOS name of host path `host` on drive `drive` ("C:\DIR\SUB").
std::string dos_name(int drive, const std::string& host);

}  // namespace dos::posix
