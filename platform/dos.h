// The DOS file services the converter is written against: drives with a
// current directory each, upper-case names, wildcard directory search and
// path splitting.  Each host supplies them in a directory of its own
// (platform/posix, platform/win32, platform/dos); the rest of the program
// sees only this.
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

// Starts a search for the entries that `pattern` (an optional drive and
// directory, then a name that may hold * and ?) matches.  Gives 0 and the
// first match in `record`, or non-zero when nothing matches.  All matches
// are taken now, sorted by name.
unsigned _dos_findfirst(const char* pattern, unsigned attrib, find_t* record);
// Gives 0 and the next match in `record`, or non-zero when there is none.
unsigned _dos_findnext(find_t* record);

// Makes drive `drive` (A is 1) the default; a drive that does not exist
// leaves the default as it was.  `count` receives the number of drive
// letters.
void _dos_setdrive(unsigned drive, unsigned* count);
// Gives the default drive as a number, A being 1.
void _dos_getdrive(unsigned* drive);

// The default drive's current directory, such as C:\WORK or C:\.  When it
// does not fit in `limit` characters with its NUL, gives nullptr and leaves
// `buffer` as it was.
char* getcwd(char* buffer, std::size_t limit);
// Makes `path` the current directory of the drive it names (or of the
// default drive), leaving the default drive as it is.  0 or -1.
int chdir(const char* path);

// Splits `path` into its drive ("C:" or ""), directory (up to and including
// the last \ or /), file name (at most 8 characters) and extension (the
// last dot and at most 3 characters after it).  Buffers are MAX_DRIVE,
// MAX_DIR, MAX_FNAME and MAX_EXT long; a longer part is cut to fit.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Turns a to z into A to Z, in place.
char* strupr(char* text);

// For tests: maps drive `letter` onto the host directory `root`, with the
// host directory `cwd` (relative to `root`, "" for the root) as its current
// directory.  False when either is not a directory.  Hosts whose drives are
// the system's own refuse it.
bool add_drive(char letter, const char* root, const char* cwd);

}  // namespace dos
