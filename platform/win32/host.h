// What the Windows side of the layer shares: text conversion between the
// program's byte strings (the ANSI code page, as DOS had its code page)
// and the system's UTF-16, and the resolution of DOS paths.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace dos::win32 {

std::wstring widen(const std::string& s);
// False when the name holds a character the code page cannot carry.
bool narrow(const wchar_t* s, std::string* out);

// errno-style code for a Windows error.
int error_code(DWORD error);

struct Resolved {
    int drive = 0;                    // 0 is A:
    std::vector<std::string> steps;   // below the drive's root
    bool exists = true;               // false: the last step is to be created
};

// As on the other hosts: an optional drive, then steps separated by \ or /,
// relative to the drive's current directory unless it starts with one;
// "." and ".." resolved, ".." at the root staying there.  With
// `may_be_new` a missing last step resolves with exists false, under its
// upper-case name.
bool resolve(const char* path, bool may_be_new, Resolved* r);

// "\\?\X:\STEP\STEP": no length limit, no reserved device names.
std::wstring system_path(const Resolved& r);

}  // namespace dos::win32
