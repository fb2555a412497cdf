// The names in host directories, as the DOS view sees them: upper-cased,
// compared without regard to case.  A directory's listing is kept as long
// as nothing shows it is wrong: a name found in it is trusted, and the use
// of the name confirms it; a name missing from it, or a listing asked for
// fresh, reads the directory again.  No clocks, no change reports, nothing
// held open: the same on every POSIX file system.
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

// The program has just made file `name` in host directory `dir`: a kept
// listing of it takes the name in.
void note_created(const std::string& dir, std::string_view name);

// The start of the names of the program's own new files, each of which is
// to take a listing's name once it is whole: ".nglist-PID-" (those of any
// run are never kept in a listing: imitation/scratch.h).
const std::string& scratch_prefix();

}  // namespace dos::posix
