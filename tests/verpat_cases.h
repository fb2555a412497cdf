// verpat's results on two drives, the same on every host: C: holds
// C:\WORK\SUB, D: holds D:\DATA and D:\LIB, and there is no drive Q:.
// Each host's test makes those drives and directories and runs the table.
#pragma once

#include "pathlib/pathlib.h"
#include "tests/drive_state.h"

#include <gtest/gtest.h>

#include <string>

// The default drive (C: is 3) and the current directories of C: and D:
// that a case runs from.
struct VerpatFrom {
    unsigned drive;
    const char* c;
    const char* d;
};
inline constexpr VerpatFrom kWork = {3, "C:\\WORK", "D:\\DATA"};
inline constexpr VerpatFrom kRoots = {3, "C:\\", "D:\\"};
inline constexpr VerpatFrom kWorkOnD = {4, "C:\\WORK", "D:\\DATA"};

struct VerpatCase {
    const VerpatFrom& from;
    const char* pattern;
    const char* want;
};

inline constexpr VerpatCase kVerpatCases[] = {
    {kWork, "*.NG", "C:\\WORK\\"},
    {kWork, "X.X", "C:\\WORK\\"},
    {kWork, "SUB\\*.NG", "C:\\WORK\\SUB\\"},
    {kWork, "SUB/*.NG", "C:\\WORK\\SUB\\"},
    {kWork, "..\\*.NG", "C:\\"},
    {kWork, "\\*.NG", "C:\\"},
    {kWork, "C:\\WORK\\SUB\\*.NG", "C:\\WORK\\SUB\\"},
    {kWork, "C:SUB\\*.NG", "C:\\WORK\\SUB\\"},
    {kWork, "D:*.NG", "D:\\DATA\\"},
    {kWork, "D:\\LIB\\*.NG", "D:\\LIB\\"},
    {kWork, "D:..\\LIB\\.\\*.NG", "D:\\LIB\\"},
    {kWork, "NOSUCH\\*.NG", "C:NOSUCH\\"},
    {kWork, "\\NOSUCH\\*.NG", "C:\\NOSUCH\\"},
    {kWork, "Q:*.NG", "Q:\\WORK\\"},
    {kWork, "Q:\\LIB\\*.NG", "Q:\\LIB\\"},
    {kWork, "sub\\*.ng", "C:\\WORK\\SUB\\"},
    // One backslash at a root.
    {kRoots, "*.NG", "C:\\"},
    {kRoots, "D:*.NG", "D:\\"},
    {kRoots, "D:LIB\\*.NG", "D:\\LIB\\"},
    {kRoots, "..\\*.NG", "C:\\"},
    // From the other drive.
    {kWorkOnD, "*.NG", "D:\\DATA\\"},
    {kWorkOnD, "C:SUB\\*.NG", "C:\\WORK\\SUB\\"},
    {kWorkOnD, "C:*.NG", "C:\\WORK\\"},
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

// Each case of the table from where it runs: the directory it resolves to,
// and the pattern upper-cased in place.
inline void expect_verpat_cases() {
    for (const VerpatCase& c : kVerpatCases) {
        ASSERT_EQ(dos::chdir(c.from.c), 0) << c.from.c;
        ASSERT_EQ(dos::chdir(c.from.d), 0) << c.from.d;
        unsigned n;
        dos::_dos_setdrive(c.from.drive, &n);
        std::string upcased, want_upcased = c.pattern;
        for (char& ch : want_upcased)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        EXPECT_EQ(run_verpat(c.pattern, &upcased), c.want)
            << c.pattern << " on " << static_cast<char>('@' + c.from.drive) << ": from " << c.from.c;
        EXPECT_EQ(upcased, want_upcased) << c.pattern;
    }
}
