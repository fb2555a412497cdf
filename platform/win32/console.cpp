#include "../host.h"
#include "host.h"

namespace dos::host {

// The system gives every process its own standard handles; none of them
// can become a file the program opens.
void console_start() {}

handle standard_output() { return reinterpret_cast<handle>(GetStdHandle(STD_OUTPUT_HANDLE)); }
handle standard_error() { return reinterpret_cast<handle>(GetStdHandle(STD_ERROR_HANDLE)); }

bool is_terminal(handle h) {
    DWORD mode;
    return GetFileType(reinterpret_cast<HANDLE>(h)) == FILE_TYPE_CHAR && GetConsoleMode(reinterpret_cast<HANDLE>(h), &mode);
}

bool same_destination(handle a, handle b) {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (a == b) return true;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(a), &ia) ||
        !GetFileInformationByHandle(reinterpret_cast<HANDLE>(b), &ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

bool console_crlf() { return true; }

std::uint64_t clock_ms() { return GetTickCount64(); }

}  // namespace dos::host
