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

InFile::Open open_input(const char* path, handle* h, FileId* id, int* err);
OutFile::Create create_output(const char* path, const FileId& input, handle* h, int* err);

handle standard_output();
handle standard_error();
bool is_terminal(handle h);
// Whether the console ends its lines with CR LF.
bool console_crlf();

const char* error_text(int code);

}  // namespace dos::host
