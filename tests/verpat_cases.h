// verpat's results with C: the default drive, C:\WORK its current
// directory, D:\DATA the current directory of D:, C:\WORK\SUB and D:\LIB
// existing directories, and no drive Q:.
#pragma once

#include "pathlib/pathlib.h"

#include <gtest/gtest.h>

#include <string>

struct VerpatCase {
    const char* pattern;
    const char* want;
};

inline constexpr VerpatCase kVerpatCases[] = {
    {"*.NG", "C:\\WORK\\"},
    {"X.X", "C:\\WORK\\"},
    {"SUB\\*.NG", "C:\\WORK\\SUB\\"},
    {"SUB/*.NG", "C:\\WORK\\SUB\\"},
    {"..\\*.NG", "C:\\"},
    {"\\*.NG", "C:\\"},
    {"C:\\WORK\\SUB\\*.NG", "C:\\WORK\\SUB\\"},
    {"C:SUB\\*.NG", "C:\\WORK\\SUB\\"},
    {"D:*.NG", "D:\\DATA\\"},
    {"D:\\LIB\\*.NG", "D:\\LIB\\"},
    {"D:..\\LIB\\.\\*.NG", "D:\\LIB\\"},
    {"NOSUCH\\*.NG", "C:NOSUCH\\"},
    {"\\NOSUCH\\*.NG", "C:\\NOSUCH\\"},
    {"Q:*.NG", "Q:\\WORK\\"},
    {"Q:\\LIB\\*.NG", "Q:\\LIB\\"},
    {"sub\\*.ng", "C:\\WORK\\SUB\\"},
};

// The current directory of drive `drive` (A is 1).
inline std::string cwd_of(unsigned drive) {
    unsigned was, n;
    dos::_dos_getdrive(&was);
    dos::_dos_setdrive(drive, &n);
    char buf[dos::MAX_PATHLEN];
    std::string s = dos::getcwd(buf, sizeof buf) ? buf : "<none>";
    dos::_dos_setdrive(was, &n);
    return s;
}

// verpat's result, checking that it left the drives as it found them;
// `upcased` receives the pattern as verpat left it.
inline std::string run_verpat(const std::string& pattern, std::string* upcased) {
    unsigned drive_before;
    dos::_dos_getdrive(&drive_before);
    std::string c = cwd_of(3), d = cwd_of(4);
    std::string arg = pattern;
    char out[VERPAT_SIZE];
    char* r = verpat(arg.data(), out);
    EXPECT_EQ(r, out);
    unsigned drive_after;
    dos::_dos_getdrive(&drive_after);
    EXPECT_EQ(drive_after, drive_before) << pattern;
    EXPECT_EQ(cwd_of(3), c) << pattern;
    EXPECT_EQ(cwd_of(4), d) << pattern;
    *upcased = arg;
    return out;
}
