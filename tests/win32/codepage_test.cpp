// Names in the DOS view are UTF-8, whatever the system's code page: every
// directory entry and every argument is carried exactly, and only half of
// a UTF-16 pair, which UTF-8 has no form for, is not.
#include "platform/dos.h"
#include "platform/win32/win32.h"
#include "tests/win32/wfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CodePage, EveryEntryIsCarriedExactlyAndNoneMerged) {
    if (!wtest::has_drive('D')) GTEST_SKIP() << "no drive D: mapped";
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\OMEGA"));
    ASSERT_TRUE(wtest::put(L"D:\\OMEGA\\OMEGA.NG", "abc"));
    ASSERT_TRUE(wtest::put(L"D:\\OMEGA\\\u03A9MEGA.NG", "longer"));   // "OMEGA.NG" by best fit in 1252
    ASSERT_TRUE(wtest::put(L"D:\\OMEGA\\\u65E5\u672C.NG", "jp"));       // "??.NG" in 1252
    ASSERT_TRUE(wtest::put(L"D:\\OMEGA\\CAF\u00C9.NG", "cafe"));
    ASSERT_TRUE(wtest::put(L"D:\\OMEGA\\\u30BD.NG", "so"));             // 83 5C in 932

    std::vector<std::string> names;
    dos::find_t found;
    for (unsigned e = dos::_dos_findfirst("D:\\OMEGA\\*.*", 0xFF, &found); e == 0; e = dos::_dos_findnext(&found)) {
        names.push_back(found.name);
        if (names.back() == "OMEGA.NG") {
            EXPECT_EQ(found.size, 3);
        }
        if (names.back() == "\xCE\xA9MEGA.NG") {
            EXPECT_EQ(found.size, 6);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"CAF\xC3\x89.NG", "OMEGA.NG", "\xCE\xA9MEGA.NG", "\xE3\x82\xBD.NG",
                                               "\xE6\x97\xA5\xE6\x9C\xAC.NG"}));
}

struct ArgCase {
    const wchar_t* command_line;
    std::vector<std::string> args;   // after the program's name; "!" and why for one refused
};

const char* const kHalfPair = "!holds half of a UTF-16 surrogate pair, which UTF-8 cannot carry";
const char* const kStream = "!names a stream of a file (name:stream), which is not converted";
const char* const kDevice = "!names a device, which is not converted";
const char* const kNetwork = "!is a network or device path; patterns are searched on drives only";

const ArgCase kArgs[] = {
    {L"nglist.exe plain.ng caf\u00E9.ng \u65E5\u672C.ng \u03A9mega.ng",
     {"plain.ng", "caf\xC3\xA9.ng", "\xE6\x97\xA5\xE6\x9C\xAC.ng", "\xCE\xA9mega.ng"}},
    // Split as the C runtime splits: quotes, backslashes before a quote,
    // a program name with blanks.
    {L"\"C:\\My Tools\\nglist.exe\" \"two words.ng\" x", {"two words.ng", "x"}},
    {L"nglist.exe \"a\\\"b\" a\\\\\"b c\" C:\\dir\\", {"a\"b", "a\\b c", "C:\\dir\\"}},
    {L"nglist.exe \"a\"\"b c\" \"\"", {"a\"b c", ""}},
    // A full-width quote is no quote: it splits nothing.
    {L"nglist.exe x\uFF02y \"\u03A9 x\"", {"x\xEF\xBC\x82y", "\xCE\xA9 x"}},
    // Half a pair is refused, on its own or within a name; a whole pair is
    // carried.
    {L"nglist.exe \xD800 a\xDC00.ng \xD83D\xDE00.ng", {kHalfPair, kHalfPair, "\xF0\x9F\x98\x80.ng"}},
    // Paths on a drive in the system's other forms; the system drops a
    // name's trailing dots and blanks, but not through \\?\ nor from a
    // pattern.
    {L"nglist.exe \\\\?\\D:\\LIB\\TOOLS.NG \\\\?\\D:\\LIB\\*.NG \\\\.\\d:\\LIB\\TOOLS.NG //./D:/A.NG",
     {"D:\\LIB\\TOOLS.NG", "D:\\LIB\\*.NG", "d:\\LIB\\TOOLS.NG", "D:/A.NG"}},
    {L"nglist.exe TOOLS.NG. \"TOOLS.NG . .\" D:NOEXT. \\\\?\\D:\\A.NG. *. . .. ... sub\\.",
     {"TOOLS.NG", "TOOLS.NG", "D:NOEXT", "D:\\A.NG.", "*.", ".", "..", "...", "sub\\."}},
    // What no drive holds, and a file's streams.
    {L"nglist.exe \\\\server\\share\\A.NG //server/share/A.NG \\\\?\\UNC\\server\\share\\A.NG \\\\.\\PIPE\\x",
     {kNetwork, kNetwork, kNetwork, kNetwork}},
    {L"nglist.exe TOOLS.NG:x D:\\LIB\\TOOLS.NG::$DATA D:TOOLS.NG D:", {kStream, kStream, "D:TOOLS.NG", "D:"}},
    // The system reads a device's name up to a dot or a colon: these are
    // devices, not streams; but not through \\?\, which takes names as
    // they stand.
    {L"nglist.exe nul: CON.NG: D:\\LIB\\com1.txt:x \"Con .ng:x\" \\\\?\\D:\\CON.NG:x",
     {kDevice, kDevice, kDevice, kDevice, kStream}},
};

TEST(CodePage, ArgumentsAreTheCommandLineInUtf8) {
    for (const ArgCase& c : kArgs) {
        std::vector<dos::win32::Argument> got = dos::win32::arguments(c.command_line);
        std::vector<std::string> args;
        for (std::size_t i = 1; i < got.size(); ++i)
            args.push_back(got[i].refused ? std::string("!") + got[i].refused : got[i].text);
        EXPECT_EQ(args, c.args) << testing::PrintToString(std::wstring(c.command_line));
    }
}

// What the console is given for a stream's text: names spelled as the
// system spells them.
TEST(CodePage, TheConsoleIsGivenNamesAsCharacters) {
    EXPECT_EQ(dos::win32::widen("File : D:\\CAF\xC3\xA9.NG\r\n"), L"File : D:\\CAF\u00E9.NG\r\n");
    EXPECT_EQ(dos::win32::widen("\xE3\x82\xBD\xEF\xBC\xA2\xF0\x9F\x98\x80"), L"\u30BD\uFF22\xD83D\xDE00");
}

}  // namespace
