#include "../host.h"
#include "win32.h"

namespace dos::host {

// The system gives every process its own standard handles; none of them
// can become a file the program opens.
void console_start() { catch_console_events(); }

handle standard_output() { return reinterpret_cast<handle>(GetStdHandle(STD_OUTPUT_HANDLE)); }
handle standard_error() { return reinterpret_cast<handle>(GetStdHandle(STD_ERROR_HANDLE)); }

bool is_terminal(handle h) {
    DWORD mode;
    return GetFileType(reinterpret_cast<HANDLE>(h)) == FILE_TYPE_CHAR && GetConsoleMode(reinterpret_cast<HANDLE>(h), &mode);
}

bool same_destination(handle a, handle b) {
    FileInfo ia, ib;
    return a == b || (identify(a, &ia) && identify(b, &ib) && ia.id == ib.id);
}

bool console_crlf() { return true; }

std::uint64_t clock_ms() { return GetTickCount64(); }

}  // namespace dos::host
