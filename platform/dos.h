// The DOS file services the converter is written against: drives with a
// current directory each, upper-case names, wildcard directory search and
// path splitting.  The rest of the program sees only this and the streams
// (stream.h); each host writes the services below for itself, and what else
// it supplies to the layer is declared in host.h.
#pragma once

#include "config.h"

#include <cstddef>
#include <cstdint>

namespace dos {

// The host chooses (config.h) MAX_PATHLEN, the longest DOS path the layer
// takes or reports, and MAX_NAME, the longest name in a directory entry,
// each with its NUL.

// Buffer sizes for the four parts that _splitpath gives, NUL included.
constexpr std::size_t MAX_DRIVE = 3;
constexpr std::size_t MAX_DIR = MAX_PATHLEN;
constexpr std::size_t MAX_FNAME = 9;
constexpr std::size_t MAX_EXT = 5;

// Attribute bits of a directory entry.
constexpr unsigned A_NORMAL = 0x00;
constexpr unsigned A_SUBDIR = 0x10;

// The directory search record.  `reserved` carries the search from one
// step to the next, in the host's own form; the caller never touches it.
struct find_t {
    find_state reserved;
    unsigned attrib = 0;
    // Bytes, 64-bit so that large files are seen; SIZE_UNTOLD where the
    // host's directory listing does not give it and the search did not look
    // at the file itself (a regular file on POSIX): the opened file tells.
    std::int64_t size = 0;
    char name[MAX_NAME] = {};
};
constexpr std::int64_t SIZE_UNTOLD = -1;

// What _dos_findfirst gives, beyond DOS's own codes, where a directory on
// the pattern's way is there but cannot be listed (the hosts that imitate
// DOS): the Unlisted says which, and why.
constexpr unsigned CANNOT_LIST = 0x100;
struct Unlisted {
    char where[MAX_PATHLEN];   // the directory's DOS name
    int err;                   // the host's error code
};

// Written by each host for itself.

// Starts a search for what `pattern` (drive, directory, name with * and ?)
// matches: 0 and the first match, all matches taken now, sorted by name.
// CANNOT_LIST fills in *unlisted, where given.
unsigned _dos_findfirst(const char* pattern, unsigned attrib, find_t* record, Unlisted* unlisted = nullptr);
// 0 and the next match in `record`, non-zero when there is none.
unsigned _dos_findnext(find_t* record);
// Makes drive `drive` (A is 1) the default, if it exists; `count` gets 26.
void _dos_setdrive(unsigned drive, unsigned* count);
// The default drive's number, A being 1.
void _dos_getdrive(unsigned* drive);
// The default drive's current directory (C:\WORK); nullptr, `buffer`
// untouched, when it has no DOS name or does not fit in `limit`.
char* getcwd(char* buffer, std::size_t limit);
// Makes `path` its drive's current directory; a change back by the name
// getcwd gave before the last change returns to that very directory.  0 or -1.
int chdir(const char* path);
// Argument `index` (1 on; nullptr past the last) as the DOS view takes
// it, main's `argv` or the system's own; *refused: nullptr, or why not searched.
char* host_argument(char** argv, int index, const char** refused);
// DOS path `path` as the user's system spells it, for messages: the host
// path on POSIX (/home/me/old/LOCKED), the system's path with each name's
// own case on Windows, `path` itself on DOS.  Steps that cannot be followed
// are shown as `path` has them.  Valid until the next call.
const char* host_spelling(const char* path);

// Shared by every host.

// Splits `path` into its drive ("C:" or ""), directory (up to and including
// the last \ or /), file name (at most 8 characters) and extension (the
// last dot and at most 3 characters after it).  Buffers are MAX_DRIVE,
// MAX_DIR, MAX_FNAME and MAX_EXT long; a longer part is cut to fit.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Turns a to z into A to Z, in place.
char* strupr(char* text);

}  // namespace dos
