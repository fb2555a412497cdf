// verpat's results with C: the default drive, C:\WORK its current
// directory, D:\DATA the current directory of D:, C:\WORK\SUB and D:\LIB
// existing directories, and no drive Q:.
#pragma once

#include "pathlib/pathlib.h"
#include "tests/drive_state.h"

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

// The same with C:\ and D:\ as the drives' current directories.
inline constexpr VerpatCase kRootCases[] = {
    {"*.NG", "C:\\"},
    {"D:*.NG", "D:\\"},
    {"D:LIB\\*.NG", "D:\\LIB\\"},
    {"..\\*.NG", "C:\\"},
};

// verpat's result, checking that it left the drives as it found them;
// `upcased` receives the pattern as verpat left it.
inline std::string run_verpat(const std::string& pattern, std::string* upcased) {
    DriveState before = drive_state();
    std::string arg = pattern;
    char out[VERPAT_SIZE];
    char* r = verpat(arg.data(), out);
    EXPECT_EQ(r, out);
    DriveState after = drive_state();
    EXPECT_EQ(after.current, before.current) << pattern;
    EXPECT_EQ(after.c, before.c) << pattern;
    EXPECT_EQ(after.d, before.d) << pattern;
    *upcased = arg;
    return out;
}
