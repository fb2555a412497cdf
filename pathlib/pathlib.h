// Path name routines for DOS paths.
#pragma once

#include "../platform/dos.h"

#include <cstddef>

// Size of the buffer that verpat fills: room for any pattern the platform
// accepts (shorter than dos::MAX_PATHLEN) with a drive and a backslash added.
constexpr std::size_t VERPAT_SIZE = dos::MAX_PATHLEN + 4;

// Upper-cases `pattern` in place and puts into `out` (VERPAT_SIZE bytes)
// the absolute directory its matches lie in: drive, colon, directory,
// ending in one backslash.  A directory that does not exist stays as typed.
// The default drive and every current directory are left as they were.
// `out` is empty when a current directory it needs has no DOS name (one
// too long, or whose host name cannot be written as a DOS path).
char* verpat(char* pattern, char* out);

// Replaces the extension of `name` with `ext` (given without its dot), or
// adds one; `name` must have room for it.  Gives the new extension.
char* strmfe(char* name, const char* ext);
