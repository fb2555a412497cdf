// What a host supplies to the rest of the platform layer, and all that it
// supplies: the DOS services of dos.h, the files and the console below and
// the listing of listing.h, which the streams (stream.cpp) are built on.
// Each function is written once for each host, in a directory of its own:
// platform/posix (Linux and other POSIX systems), platform/win32
// (Windows), platform/msdos (MS-DOS itself).  The rest of the layer
// (streams, path splitting, the imitated directory search) is shared.
// Beside these, each host's config.h chooses MAX_PATHLEN and MAX_NAME,
// the buffers' sizes READ_BUFFER, WRITE_BUFFER and HEAD_CHECK, a file's
// identity FileId, and the search's own state find_state; its
// name_place.h where examine_name() found a name, and its listing_state.h
// what a Listing holds.
//
// Only platform/ includes this header: the rest of the program sees dos.h
// and the streams alone, as the build checks (cmake/layers.cmake).
#pragma once

#include "dos.h"
#include "listing.h"
#include "stream.h"

#if defined(NGLIST_DOS)
#include "msdos/name_place.h"
#elif defined(_WIN32)
#include "win32/name_place.h"
#else
#include "posix/name_place.h"
#endif

#include <cstddef>
#include <cstdint>

namespace dos::host {

using handle = std::intptr_t;

// Files, for platform/stream.cpp.

// Reads up to n bytes: the count (0 at the end), or -1 with *err set.
long read(handle h, void* dst, std::size_t n, int* err);
// Writes all n bytes, or false with *err set.
bool write(handle h, const char* s, std::size_t n, int* err);
// As write(), for a stream that writes again before it closes: the host
// may take a copy and write it while the program goes on, its failure then
// told by a later write or by close().  A write() waits for these first;
// one of no bytes only waits.
bool write_behind(handle h, const char* s, std::size_t n, int* err);
// As write(), to a terminal: text whose names are the DOS view's, shown
// as the system spells them.
bool write_text(handle h, const char* s, std::size_t n, int* err);
// Closes, once what was written behind is out: 0 or an error code.
int close(handle h);
// Opens a regular file for reading; *info is the opened file's own.
InFile::Open open_input(const char* path, handle* h, FileInfo* info, int* err);

// What a DOS path names now, a link not followed: what a listing of that
// name would replace.
struct NameState {
    enum Kind { NONE, REGULAR, DIRECTORY, LINK, OTHER } kind = NONE;
    bool read_only = false;   // a file this user may not replace
    FileInfo info;            // of a REGULAR file
    // What the listing that replaces a REGULAR file takes on from it: its
    // permission bits (POSIX), its hidden and system attributes (Windows).
    unsigned attributes = 0;
    // Where the host found the name, for Listing::create() (listing.h).
    NamePlace place;
};
// Examines the name `path`: false with *err when it cannot tell (a
// directory on the way missing); a missing last step gives NONE.
bool examine_name(const char* path, NameState* state, int* err);
// What an open handle writes to, its size as the file system has it now
// (not a view's cache of it); false if it has none.
bool identify(handle h, FileInfo* info);

// A listing is written through a Listing (listing.h), made from what
// examine_name() found of its name.

// The console and the run.

// Run first: the standard streams made safe to use, the signals caught.
void console_start();
handle standard_output();
handle standard_error();
bool is_terminal(handle h);
// Whether two handles write to the same file or device.
bool same_destination(handle a, handle b);
// Whether the console ends its lines with CR LF.
bool console_crlf();
// Milliseconds from some fixed moment.
std::uint64_t clock_ms();
// The signal that asked the run to end, 0 while none has (dos::interrupted).
int interrupted();
// Ends the program as the signal `sig` would have.
[[noreturn]] void end_interrupted(int sig);

// The host's text for an error code.
const char* error_text(int code);

}  // namespace dos::host
