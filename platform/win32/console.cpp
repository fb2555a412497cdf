#include "../host.h"
#include "win32.h"

#include <cerrno>
#include <string>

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

// The console reads the bytes that WriteFile gives it in its own code page,
// not in the program's UTF-8: names go to it as characters.
bool write_text(handle h, const char* s, std::size_t n, int* err) {
    std::wstring w = win32::widen(std::string(s, n));
    for (std::size_t at = 0; at < w.size();) {
        std::size_t want = w.size() - at > 0x4000 ? 0x4000 : w.size() - at;
        if (at + want < w.size() && IS_HIGH_SURROGATE(w[at + want - 1])) --want;   // a pair in one piece
        DWORD put = 0;
        if (!WriteConsoleW(reinterpret_cast<HANDLE>(h), w.data() + at, static_cast<DWORD>(want), &put, nullptr)) {
            *err = win32::error_code(GetLastError());
            return false;
        }
        if (put == 0) {
            *err = EIO;
            return false;
        }
        at += put;
    }
    return true;
}

std::uint64_t clock_ms() { return GetTickCount64(); }

}  // namespace dos::host
