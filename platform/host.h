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

// Opens a regular file for reading; *size is the opened file's own size.
InFile::Open open_input(const char* path, handle* h, FileId* id, std::int64_t* size, int* err);
OutFile::Create create_output(const char* path, const FileId& input, handle* h, int* err);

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

}  // namespace dos::host
