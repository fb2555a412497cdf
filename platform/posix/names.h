// The names in host directories, as the DOS view sees them: upper-cased,
// compared without regard to case.  A directory whose changes the kernel
// reports is read once and kept until something changes it; any other is
// read for each lookup.  A directory reached through a path known to lead
// to it is also held open, a few at a time, so that names in it can be
// opened without the path being walked again.
#pragma once

#include "entries.h"

#include <string>
#include <string_view>

namespace dos::posix {

// The entries of host directory `dir`; without "." and "..", and without
// names that hold a backslash.  nullptr when the directory cannot be read.
// `*at`, if given, receives the directory itself, open, while `dir` is
// known to lead to it (-1 when it is not held: the path is to be used).
// Both are valid until the next lookup.
const Entries* list_dir(const std::string& dir, int* at = nullptr);

// Tells the cache that the program itself has just created a file `name`,
// before any other lookup: the listing of the directory that the kernel
// reports it in then takes the name in rather than being read again.
void note_created(std::string_view name);

// The start of the names of the program's own new files, each of which is
// to take a listing's name once it is whole: ".nglist-PID-".  Their
// comings and goings change no kept listing.
const std::string& scratch_prefix();
bool is_scratch(std::string_view name);

}  // namespace dos::posix
