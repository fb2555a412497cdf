// Names the ANSI code page cannot carry: a directory entry is passed over
// rather than turned into another name, and an argument is known to have
// reached the program changed.
#include "platform/dos.h"
#include "platform/win32/win32.h"
#include "tests/win32/wfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool western() { return GetACP() == 1252; }

TEST(CodePage, AnEntryThatCannotBeCarriedExactlyIsNotMatchedNorMerged) {
    if (!wtest::has_drive('D')) GTEST_SKIP() << "no drive D: mapped";
    if (!western()) GTEST_SKIP() << "written for code page 1252";
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\OMEGA"));
    ASSERT_TRUE(wtest::put(L"D:\\OMEGA\\OMEGA.NG", "abc"));
    ASSERT_TRUE(wtest::put(L"D:\\OMEGA\\\u03A9MEGA.NG", "longer"));   // "O" by best fit
    ASSERT_TRUE(wtest::put(L"D:\\OMEGA\\\u03A9X.NG", "x"));
    ASSERT_TRUE(wtest::put(L"D:\\OMEGA\\\u65E5\u672C.NG", "jp"));        // "??" by default
    ASSERT_TRUE(wtest::put(L"D:\\OMEGA\\CAF\u00C9.NG", "cafe"));         // in the code page

    std::vector<std::string> names;
    dos::find_t found;
    for (unsigned e = dos::_dos_findfirst("D:\\OMEGA\\*.*", 0xFF, &found); e == 0; e = dos::_dos_findnext(&found)) {
        names.push_back(found.name);
        if (names.back() == "OMEGA.NG") {
            EXPECT_EQ(found.size, 3);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"CAF\xC9.NG", "OMEGA.NG"}));
    EXPECT_NE(dos::_dos_findfirst("D:\\OMEGA\\??.NG", 0xFF, &found), 0u);
}

struct ArgCase {
    const wchar_t* command_line;
    int index;
    const char* arg;   // as the runtime gives it from the code page
    bool exact;
};

const ArgCase kArgs[] = {
    {L"nglist.exe plain.ng", 1, "plain.ng", true},
    {L"nglist.exe caf\u00E9.ng", 1, "caf\xE9.ng", true},
    {L"nglist.exe \u65E5\u672C.ng", 1, "??.ng", false},
    {L"nglist.exe \u03A9mega.ng", 1, "Omega.ng", false},
    // Only the argument that lost something is inexact.
    {L"nglist.exe a.ng \u03A9mega.ng b.ng", 1, "a.ng", true},
    {L"nglist.exe a.ng \u03A9mega.ng b.ng", 2, "Omega.ng", false},
    {L"nglist.exe a.ng \u03A9mega.ng b.ng", 3, "b.ng", true},
    // Split as the runtime splits: quotes, backslashes before a quote,
    // a program name with blanks.
    {L"\"C:\\My Tools\\nglist.exe\" \"two words.ng\" \u03A9", 1, "two words.ng", true},
    {L"nglist.exe \"a\\\"b\" \u03A9", 1, "a\"b", true},
    {L"nglist.exe a\\\\\"b c\" \u03A9", 1, "a\\b c", true},
    {L"nglist.exe C:\\dir\\ \u03A9", 1, "C:\\dir\\", true},
    {L"nglist.exe \"a\"\"b c\" \u03A9", 1, "a\"b c", true},
    {L"nglist.exe \"\" \u03A9", 1, "", true},
    {L"nglist.exe \"\u03A9 x\" y", 1, "O x", false},
    {L"nglist.exe \"\u03A9 x\" y", 2, "y", true},
    // A full-width quote is a quote by best fit: the arguments would be
    // split elsewhere than they were typed.
    {L"nglist.exe x\uFF02y", 1, "x\"y", false},
    {L"nglist.exe x\uFF02 y \u03A9", 1, "x y", false},
    // An argument the command line does not have.
    {L"nglist.exe \u03A9", 2, "x", false},
};

TEST(CodePage, AnArgumentIsExactOnlyWhenItIsWhatWasTyped) {
    if (!western()) GTEST_SKIP() << "written for code page 1252";
    for (const ArgCase& c : kArgs)
        EXPECT_EQ(dos::win32::argument_exact(c.command_line, c.index, c.arg), c.exact)
            << testing::PrintToString(std::wstring(c.command_line)) << " #" << c.index;
}

}  // namespace
