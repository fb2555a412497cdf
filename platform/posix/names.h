// The names in host directories, as the DOS view sees them: upper-cased,
// compared without regard to case.  A directory's listing is kept as long
// as nothing shows it is wrong: a name found in it is trusted, and the use
// of the name confirms it; a name missing from it reads the directory
// again where its time stamps tell that it may have changed, and a listing
// asked for fresh is read again.  No change reports, nothing held open:
// the same on every POSIX file system.
#pragma once

#include "entries.h"

#include <string>
#include <string_view>

namespace dos::posix {

// The entries of host directory `dir` (no trailing slash but "/"): the
// listing kept, or with `fresh` one read now and kept from then on.
// Without ".", "..", names that hold a backslash, and the program's own
// scratch files.  nullptr, with `*err`, when the directory cannot be read.
// Valid until the next call.
const Entries* list_dir(const std::string& dir, bool fresh, int* err);

// As list_dir(dir, false), for a name missing from it: read again, unless
// the directory's time stamps are those it had when it was read, and were
// then old enough that any change since would have moved them on.
const Entries* list_dir_if_changed(const std::string& dir, int* err);

// The program has just made file `name` in host directory `dir`: a kept
// listing of it takes the name in.
void note_created(const std::string& dir, std::string_view name);

// The start of the names of the program's own new files, each of which is
// to take a listing's name once it is whole: ".nglist-PID-" (those of any
// run are never kept in a listing: imitation/scratch.h).
const std::string& scratch_prefix();

}  // namespace dos::posix
