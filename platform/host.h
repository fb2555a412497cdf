// What platform/stream.cpp needs of a host: raw handles and the opening of
// files by DOS path.  Each host implements it once (platform/*/files.cpp).
#pragma once

#include "stream.h"

#include <cstddef>
#include <cstdint>

namespace dos::host {

using handle = std::intptr_t;

// Reads up to n bytes; gives the count (0 at the end) or -1 with *err set.
long read(handle h, void* dst, std::size_t n, int* err);
// Writes all n bytes; false with *err set if that failed.
bool write(handle h, const char* s, std::size_t n, int* err);
// Closes; gives 0 or an error code.
int close(handle h);

// Opens a regular file for reading; *info is the opened file's own.
InFile::Open open_input(const char* path, handle* h, FileInfo* info, int* err);

// What a DOS path names now, a link not followed.
struct Found {
    enum Kind { NONE, REGULAR, DIRECTORY, LINK, OTHER } kind = NONE;
    // A file that this user may not replace (read-only).
    bool read_only = false;
    FileInfo info;   // of a REGULAR file
    // What the listing that replaces a REGULAR file takes on from it: its
    // permission bits (POSIX), its hidden and system attributes (Windows).
    unsigned attributes = 0;
};
// False with *err when it cannot be told (a directory on the way is
// missing, say); a path whose last step is missing gives NONE.
bool look(const char* path, Found* found, int* err);
// The identity of what an open handle writes to; false if it has none.
bool identify(handle h, FileInfo* info);

// The listing that is to take the name `path`: a new file of the
// program's own in the same directory, open for writing.  `old` is what
// look() found at `path`: the new file takes its permissions.  One listing
// at a time.
OutFile::Create create_output(const char* path, const Found& old, handle* h, int* err);
// After the new file's handle is closed: with `keep`, it takes the
// listing's name, replacing what has it; else it is removed.  False with
// *err if the name could not be taken (the new file is then removed).
bool finish_output(bool keep, int* err);

// Where the signals that end a run are caught (console_start); see
// dos::interrupted().
int interrupted();
[[noreturn]] void end_interrupted(int sig);

// Run first: the standard streams are made safe to use (and never to be
// taken by a file the program opens).
void console_start();
handle standard_output();
handle standard_error();
bool is_terminal(handle h);
// Whether the two handles write to the same file or device.
bool same_destination(handle a, handle b);
// Whether the console ends its lines with CR LF.
bool console_crlf();
// A clock that counts milliseconds from some fixed moment.
std::uint64_t clock_ms();

const char* error_text(int code);

// Whether `c` begins a two-byte character in the code page of names, so
// that the byte after it is never taken for a letter.
bool lead_byte(unsigned char c);

}  // namespace dos::host
