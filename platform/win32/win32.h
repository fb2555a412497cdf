// What the Windows side of the layer shares: text conversion between the
// program's byte strings and the system's UTF-16, and the resolution of
// DOS paths.  The program's names are UTF-8, whatever the system's code
// page: every name can be carried, and no byte below 0x80 is ever part of
// a character, so that a backslash or a letter is always itself.
#pragma once

#include "resolved.h"

#include <windows.h>

#include <string>
#include <vector>

namespace dos::win32 {

std::wstring widen(const std::string& s);

// The text that `get(buffer, size)` gives, a call of the system's that
// gives the size it needs when the buffer is too small (as it is with
// size 0); "" when it gives none.  The system counts a path's bytes in 16
// bits, so a text of 32,768 characters or more is not taken (with such a
// buffer Wine gives garbage).
template <class Get>
std::wstring system_text(Get get) {
    DWORD n = get(nullptr, 0);
    if (n == 0 || n > 32767) return std::wstring();
    std::wstring w(n, L'\0');
    DWORD got = get(&w[0], n);
    if (got == 0 || got >= n) return std::wstring();
    w.resize(got);
    return w;
}
// False when the name holds what UTF-8 cannot carry (half of a pair).
bool narrow(const wchar_t* s, std::string* out);

// An argument as the program takes it: its UTF-8 text and, for one that
// is not to be searched, why (else nullptr).
struct Argument {
    std::string text;
    const char* refused = nullptr;
};
// The arguments of `command_line` (in UTF-16, as typed), the program's
// name first, split as the C runtime splits them.
std::vector<Argument> arguments(const wchar_t* command_line);

// errno-style code for a Windows error.
int error_code(DWORD error);
// Codes of this host's own beside errno's, with texts of their own.
constexpr int INVALID_NAME = 1001;   // the system takes no file of that name
constexpr int DEVICE_NAME = 1002;    // the system takes the name for a device
constexpr int IN_USE = 1003;         // another program holds the file

// Whether the system takes the file name `name` for a device (CON, PRN,
// AUX, NUL, COM1 to COM9, LPT1 to LPT9), whatever its case and extension.
bool is_device_name(const std::string& name);

// As on the other hosts: an optional drive, then steps separated by \ or /,
// relative to the drive's current directory unless it starts with one;
// "." and ".." resolved, ".." at the root staying there.  With
// `may_be_new` a missing last step resolves with exists false, under its
// upper-case name.
bool resolve(const char* path, bool may_be_new, Resolved* r);
// As resolve(), asking the system nothing: the steps alone, `exists` left
// true, for a caller whose next call to the system tells what is there.
bool resolve_name(const char* path, Resolved* r);

// "\\?\X:\STEP\STEP": no length limit, no reserved device names.
std::wstring system_path(const Resolved& r);
// The directory `r` names, as the search keys it: its DOS name, "X:\STEP".
std::string dir_key(const Resolved& r);

// What a file made at `name` and at once removed tells of the name: that
// it is free, or that something has it; else nothing (the system's error
// is left for a closer look to give).  Wine shows no host link that leads
// nowhere, and a rename would put the listing in its place: such a link
// refuses the new file, and reads as taken.
enum class Probe { FREE, TAKEN, UNTOLD };
Probe probe(const std::wstring& name);

}  // namespace dos::win32

namespace dos::host {
// Ctrl-C and Ctrl-Break, from the start on, end the run through
// interrupted() rather than at once.
void catch_console_events();
}  // namespace dos::host
