// nglist.exe as a shell starts it: with the current directories the shell
// hands down, and with arguments in UTF-16.  The programs beside this test
// are run with their console in files.
#include "examples/encoder.h"
#include "tests/win32/wfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Outcome {
    DWORD status = 0xFFFF;
    std::string out, err;
};

std::wstring beside_me(const wchar_t* name) {
    wchar_t me[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, me, MAX_PATH);
    std::wstring dir(me, n);
    return dir.substr(0, dir.find_last_of(L'\\') + 1) + name;
}

std::wstring temp_file(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

// This process's environment with `extra` ("NAME=VALUE") put in place of
// any variable of the same name.
std::wstring environment_with(const std::vector<std::wstring>& extra) {
    std::wstring block;
    wchar_t* env = GetEnvironmentStringsW();
    for (const wchar_t* v = env; *v; v += wcslen(v) + 1) {
        std::wstring var = v;
        bool replaced = false;
        for (const std::wstring& e : extra)
            replaced |= CompareStringOrdinal(var.c_str(), static_cast<int>(e.find(L'=', 1) + 1), e.c_str(),
                                             static_cast<int>(e.find(L'=', 1) + 1), TRUE) == CSTR_EQUAL;
        if (!replaced) block += var + L'\0';
    }
    FreeEnvironmentStringsW(env);
    for (const std::wstring& e : extra) block += e + L'\0';
    return block + L'\0';
}

// Runs `command_line` in `cwd`, its environment holding `extra` too.
Outcome run(std::wstring command_line, const std::wstring& cwd, const std::vector<std::wstring>& extra = {}) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    std::wstring out = temp_file(L"nglist-test.out"), err = temp_file(L"nglist-test.err");
    HANDLE o = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE e = CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = o;
    si.hStdError = e;
    std::wstring env = environment_with(extra);
    PROCESS_INFORMATION pi;
    Outcome r;
    if (CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, &env[0],
                       cwd.c_str(), &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &r.status);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    } else {
        ADD_FAILURE() << "cannot start " << testing::PrintToString(command_line) << ": " << GetLastError();
    }
    CloseHandle(o);
    CloseHandle(e);
    r.out = wtest::get(out);
    r.err = wtest::get(err);
    return r;
}

// The names in the file lines of standard output, in order.
std::vector<std::string> file_lines(const std::string& out) {
    std::vector<std::string> names;
    const std::string line = "\r\nFile          : ";
    for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
        std::size_t from = at + line.size();
        names.push_back(out.substr(from, out.find("\r\n", from) - from));
    }
    return names;
}

std::wstring nglist(const std::wstring& args) { return L"\"" + beside_me(L"nglist.exe") + L"\" " + args; }

const std::string kDatabase = ng::header("Notes", {"By Someone", "", "", "", ""}) + ng::body("hello\n");
// What standard error shows while the database above converts.
const std::string kPlainProgress = "0 \r" + std::string(21, ' ') + "\r";
const std::string kListing = "!name : Notes\r\n!credits:\r\nBy Someone\r\n\r\n\r\n\r\n\r\nhello\r\n";

class Nglist : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wtest::has_drive('D')) GTEST_SKIP() << "no drive D: mapped";
    }
};

// cmd keeps each drive's current directory in a variable named "=D:" and
// so on, which every program it starts inherits.
TEST_F(Nglist, SearchesTheCurrentDirectoryAShellGaveAnotherDrive) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\INHERIT"));
    ASSERT_TRUE(wtest::put(L"D:\\INHERIT\\NOTES.NG", kDatabase));
    struct Case {
        const char* how;
        std::wstring command_line;
        std::vector<std::wstring> env;
    };
    const Case cases[] = {
        {"set by cmd", L"cmd.exe /s /c \"d: & cd \\inherit & c: & " + nglist(L"D:*.NG") + L"\"", {}},
        {"in the environment", nglist(L"D:*.NG"), {L"=D:=D:\\INHERIT"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(wtest::fresh_dir(L"C:\\INHERIT"));
        Outcome r = run(c.command_line, L"C:\\INHERIT", c.env);
        EXPECT_EQ(r.status, 0u) << c.how << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, 39), "\r\nFile          : D:\\INHERIT\\NOTES.NG\r\n") << c.how;
        EXPECT_EQ(wtest::get(L"C:\\INHERIT\\NOTES.TXT"), kListing) << c.how;
    }
}

// A current directory whose name the system's code page cannot carry is
// searched: UTF-8 carries it.  A pattern for another drive is searched in
// that drive's directory and nowhere else.
TEST_F(Nglist, ACurrentDirectoryOfAnyNameIsSearchedAndNoOtherInstead) {
    const std::wstring dir = L"D:\\\u65E5\u672C";
    ASSERT_TRUE(wtest::fresh_dir(dir));
    ASSERT_TRUE(wtest::fresh_dir(L"C:\\UNNAMED"));
    ASSERT_TRUE(wtest::put(dir + L"\\NOTES.NG", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\UNNAMED.NG", kDatabase));   // at the root, where it must not look
    Outcome r = run(nglist(L"*.NG"), dir);
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(file_lines(r.out), std::vector<std::string>{"D:\\\xE6\x97\xA5\xE6\x9C\xAC\\NOTES.NG"});
    EXPECT_EQ(wtest::get(dir + L"\\NOTES.TXT"), kListing);
    r = run(nglist(L"D:UNNAMED.NG"), L"C:\\UNNAMED", {L"=D:=" + dir});
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(wtest::exists(L"C:\\UNNAMED\\UNNAMED.TXT"));
}

TEST_F(Nglist, ADeviceNameForAListingIsReported) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\DEVICE"));
    ASSERT_TRUE(wtest::put(L"\\\\?\\D:\\DEVICE\\CON.NG", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\DEVICE\\PLAIN.NG", kDatabase));
    Outcome r = run(nglist(L"con.ng plain.ng"), L"D:\\DEVICE");
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.err,
              "nglist: cannot create D:\\DEVICE\\CON.TXT: name reserved for a device on Windows\r\n" + kPlainProgress);
    EXPECT_FALSE(wtest::exists(L"\\\\?\\D:\\DEVICE\\CON.TXT"));
    EXPECT_EQ(wtest::get(L"D:\\DEVICE\\PLAIN.TXT"), kListing);
}

// What stopped a file is said as the system tells it: another program
// holding the database, a listing's name longer than any the system takes.
// The message names the file as Windows spells it, the file line as DOS.
TEST_F(Nglist, SaysWhatStoppedAFile) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\STOPPED"));
    const std::string base(252, 'A');   // A...A.NG fits; A...A.TXT does not
    const std::wstring wbase(base.begin(), base.end());
    ASSERT_TRUE(wtest::put(L"D:\\STOPPED\\Held.ng", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\STOPPED\\" + wbase + L".NG", kDatabase));
    HANDLE held = CreateFileW(L"D:\\STOPPED\\Held.ng", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct Case {
        std::wstring args;
        std::string message;
    } cases[] = {
        {L"held.ng", "File          : D:\\STOPPED\\HELD.NG\r\n"},
        {L"held.ng", "nglist: cannot open D:\\STOPPED\\Held.ng: in use by another program\r\n"},
        {wbase + L".NG", "nglist: cannot create D:\\STOPPED\\" + base + ".TXT: File name too long\r\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run(nglist(c.args), L"D:\\STOPPED");
        EXPECT_EQ(r.status, 1u) << c.message;
        EXPECT_NE((r.err + r.out).find(c.message), std::string::npos) << r.err << r.out;
    }
    CloseHandle(held);
}

// A listing that another program holds open, however it shares it, is
// said to be in use, as a database is; the earlier one stays.
TEST_F(Nglist, AListingHeldByAnotherProgramIsSaidToBeInUse) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\HELD"));
    ASSERT_TRUE(wtest::put(L"D:\\HELD\\LIST.NG", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\HELD\\LIST.TXT", "earlier"));
    for (DWORD share : {0ul, 1ul, 3ul, 7ul}) {   // none, read, read and write, and delete too
        HANDLE held = CreateFileW(L"D:\\HELD\\LIST.TXT", GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << share;
        Outcome r = run(nglist(L"LIST.NG"), L"D:\\HELD");
        CloseHandle(held);
        EXPECT_EQ(r.status, 1u) << share;
        EXPECT_EQ(r.err, kPlainProgress + "nglist: cannot replace D:\\HELD\\LIST.TXT: in use by another program\r\n")
            << share;
        EXPECT_EQ(wtest::get(L"D:\\HELD\\LIST.TXT"), "earlier") << share;
        EXPECT_EQ(wtest::files_in(L"D:\\HELD"), (std::vector<std::wstring>{L"LIST.NG", L"LIST.TXT"})) << share;
    }
    // Let go, it is replaced.
    Outcome r = run(nglist(L"LIST.NG"), L"D:\\HELD");
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(wtest::get(L"D:\\HELD\\LIST.TXT"), kListing);
}

// A pattern longer than any the program takes is said to be so, not
// searched for nothing.
TEST_F(Nglist, APatternTooLongIsSaidToBe) {
    std::wstring deep = L"D:\\";
    while (deep.size() < 4100) deep += L"STEP\\";
    for (const std::wstring& pattern : {deep + L"*.NG", L"\\\\?\\" + deep + L"A.NG"}) {
        Outcome r = run(nglist(pattern), L"D:\\");
        std::string shown(pattern.begin(), pattern.end());
        EXPECT_EQ(r.status, 1u);
        EXPECT_EQ(r.out, "");
        // Not printed whole when it differs: it is long.
        EXPECT_TRUE(r.err == "nglist: " + shown + ": is longer than 4,095 bytes, the most a pattern may be\r\n")
            << r.err.substr(0, 80) << "..." << r.err.substr(r.err.size() > 80 ? r.err.size() - 80 : 0);
    }
}

// A typed name finds what the system would open: its case rule holds for
// every letter, not only for a to z.  Listings are named as ever, from the
// name as the directory holds it.
TEST_F(Nglist, ANameInAnyCaseFindsWhatTheSystemWouldOpen) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\LETTERS"));
    ASSERT_TRUE(wtest::put(L"D:\\LETTERS\\\u0416\u0443\u043A.ng", kDatabase));   // Жук.ng
    ASSERT_TRUE(wtest::put(L"D:\\LETTERS\\caf\u00E9.ng", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\LETTERS\\\u03A3\u03AF\u03B3\u03BC\u03B1.ng", kDatabase));   // Σίγμα.ng
    const std::string zhuk = "D:\\LETTERS\\\xD0\x96\xD1\x83\xD0\xBA.NG", cafe = "D:\\LETTERS\\CAF\xC3\xA9.NG",
                      sigma = "D:\\LETTERS\\\xCE\xA3\xCE\xAF\xCE\xB3\xCE\xBC\xCE\xB1.NG";
    struct Case {
        std::wstring args;
        std::vector<std::string> files;
        std::vector<std::wstring> listings;
    };
    const Case cases[] = {
        {L"\u0436\u0443\u043A.ng", {zhuk}, {L"\u0416\u0443\u043A.TXT"}},   // жук.ng
        {L"\u0416\u0423\u041A.NG", {zhuk}, {L"\u0416\u0443\u043A.TXT"}},   // ЖУК.NG
        {L"\u0436?\u043A.*", {zhuk}, {L"\u0416\u0443\u043A.TXT"}},
        {L"*\u0423\u041A.NG", {zhuk}, {L"\u0416\u0443\u043A.TXT"}},
        {L"CAF\u00C9.NG", {cafe}, {L"CAF\u00E9.TXT"}},
        {L"*\u00C9.*", {cafe}, {L"CAF\u00E9.TXT"}},
        {L"\u03C3\u038A\u0393\u039C\u0391.NG", {sigma}, {L"\u03A3\u03AF\u03B3\u03BC\u03B1.TXT"}},   // σΊΓΜΑ.NG
        {L"\u0436\u0443\u043A\u0438.ng", {}, {}},   // жуки.ng
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(wtest::fresh_dir(L"C:\\LETTERS"));
        Outcome r = run(nglist(L"D:\\LETTERS\\" + c.args), L"C:\\LETTERS");
        std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.files.empty() ? 1u : 0u) << what << "\n" << r.err;
        EXPECT_EQ(file_lines(r.out), c.files) << what;
        EXPECT_EQ(wtest::files_in(L"C:\\LETTERS"), c.listings) << what;
    }
}

// D:\ODD is made by the test runner from the host's side: A:B.NG, A<B.NG
// and WHAT?.NG, which Wine shows but the system cannot open (the first
// would be the stream B.NG of a file A).
TEST_F(Nglist, ADatabaseTheSystemCannotOpenIsReportedWithTheReason) {
    if (!wtest::exists(L"D:\\ODD")) GTEST_SKIP() << "no host names made in D:\\ODD";
    ASSERT_TRUE(wtest::fresh_dir(L"C:\\ODD"));
    Outcome r = run(nglist(L"D:\\ODD\\*.NG"), L"C:\\ODD");
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(file_lines(r.out), (std::vector<std::string>{"D:\\ODD\\A:B.NG", "D:\\ODD\\A<B.NG", "D:\\ODD\\WHAT?.NG"}));
    EXPECT_EQ(wtest::files_in(L"C:\\ODD"), std::vector<std::wstring>{});
    // The messages name them as the host does.
    EXPECT_EQ(r.err, "nglist: cannot open D:\\odd\\a:b.ng: name not valid on Windows\r\n"
                     "nglist: cannot open D:\\odd\\a<b.ng: name not valid on Windows\r\n"
                     "nglist: cannot open D:\\odd\\what?.ng: name not valid on Windows\r\n");
}

// Every name the system holds is carried, in UTF-8: 日本.ng and Ωmega.ng
// are those files, not ??.NG or OMEGA.NG.  Only half of a UTF-16 pair,
// which UTF-8 has no form for, is refused.
TEST_F(Nglist, AnArgumentIsTheNameThatWasTyped) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\UNI"));
    ASSERT_TRUE(wtest::fresh_dir(L"C:\\UNI"));
    ASSERT_TRUE(wtest::put(L"D:\\UNI\\AB.NG", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\UNI\\OMEGA.NG", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\UNI\\\u65E5\u672C.ng", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\UNI\\\u03A9mega.ng", kDatabase));
    Outcome r = run(nglist(L"D:\\UNI\\\u65E5\u672C.ng \u03A9mega.ng D:\\UNI\\\xD800.ng"), L"D:\\UNI");
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(file_lines(r.out),
              (std::vector<std::string>{"D:\\UNI\\\xE6\x97\xA5\xE6\x9C\xAC.NG", "D:\\UNI\\\xCE\xA9MEGA.NG"}));
    EXPECT_EQ(r.err.substr(r.err.rfind("nglist:")),
              "nglist: D:\\UNI\\\xEF\xBF\xBD.ng: holds half of a UTF-16 surrogate pair, which UTF-8 cannot carry\r\n");
    EXPECT_EQ(wtest::files_in(L"D:\\UNI"), (std::vector<std::wstring>{L"AB.NG", L"OMEGA.NG", L"\u03A9MEGA.TXT",
                                                                       L"\u03A9mega.ng", L"\u65E5\u672C.TXT",
                                                                       L"\u65E5\u672C.ng"}));
}

// In a double-byte code page a character's second byte may be that of '\'
// (ソ is 83 5C, 表 95 5C, 十 8F 5C in code page 932) or of a lower-case
// letter (フ is 83 74, Ｂ 82 61): names are found, shown and made whole.
// tests/win32/run.sh runs these once more in code page 932.
TEST_F(Nglist, NamesOfEveryCodePageAreFoundAndKeptWhole) {
    if (const char* page = std::getenv("NGLIST_TEST_CODE_PAGE")) {
        ASSERT_EQ(GetACP(), std::strtoul(page, nullptr, 10));
    }
    const std::wstring top = L"D:\\DBCS";
    ASSERT_TRUE(wtest::fresh_dir(top));
    for (const wchar_t* dir : {L"\u30BD\u30D5\u30C8", L"\u30C7\u30FC\u30BF", L"\u6280\u8853", L"\u8868"}) {
        ASSERT_TRUE(wtest::fresh_dir(top + L"\\" + dir));
        ASSERT_TRUE(wtest::put(top + L"\\" + dir + L"\\A.NG", kDatabase));
    }
    ASSERT_TRUE(wtest::fresh_dir(top + L"\\NAMES"));
    for (const wchar_t* name : {L"\u8868.NG", L"\u30BD\u30D5\u30C8.NG", L"\u5341.NG", L"\uFF22.ng"})
        ASSERT_TRUE(wtest::put(top + L"\\NAMES\\" + name, kDatabase));
    const std::string so = "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", hyo = "\xE8\xA1\xA8", ju = "\xE5\x8D\x81",
                      b = "\xEF\xBC\xA2";
    struct Case {
        std::wstring cwd, args;
        std::vector<std::string> files;      // the file lines' names
        std::vector<std::wstring> listings;  // made in the current directory
    };
    const Case cases[] = {
        {top + L"\\\u30BD\u30D5\u30C8", L"*.NG", {"D:\\DBCS\\" + so + "\\A.NG"}, {L"A.TXT"}},
        {top + L"\\\u30C7\u30FC\u30BF", L"*.NG", {"D:\\DBCS\\\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\\A.NG"}, {L"A.TXT"}},
        {top + L"\\\u6280\u8853", L"*.NG", {"D:\\DBCS\\\xE6\x8A\x80\xE8\xA1\x93\\A.NG"}, {L"A.TXT"}},
        {top + L"\\\u8868", L"*.NG", {"D:\\DBCS\\" + hyo + "\\A.NG"}, {L"A.TXT"}},
        {top + L"\\\u8868", L"..\\\u30BD\u30D5\u30C8\\a.ng", {"D:\\DBCS\\" + so + "\\A.NG"}, {L"A.TXT"}},
        {top + L"\\NAMES", L"*.NG",
         {"D:\\DBCS\\NAMES\\" + so + ".NG", "D:\\DBCS\\NAMES\\" + ju + ".NG", "D:\\DBCS\\NAMES\\" + hyo + ".NG",
          "D:\\DBCS\\NAMES\\" + b + ".NG"},
         {L"\u30BD\u30D5\u30C8.TXT", L"\u5341.TXT", L"\u8868.TXT", L"\uFF22.TXT"}},
        {top + L"\\NAMES", L"\u8868.NG", {"D:\\DBCS\\NAMES\\" + hyo + ".NG"}, {L"\u8868.TXT"}},
        {top + L"\\NAMES", L"\u30BD\u30D5\u30C8.ng", {"D:\\DBCS\\NAMES\\" + so + ".NG"}, {L"\u30BD\u30D5\u30C8.TXT"}},
        {top + L"\\NAMES", L"\u5341.NG", {"D:\\DBCS\\NAMES\\" + ju + ".NG"}, {L"\u5341.TXT"}},
        {top + L"\\NAMES", L"\uFF22.ng", {"D:\\DBCS\\NAMES\\" + b + ".NG"}, {L"\uFF22.TXT"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(wtest::fresh_dir(L"C:\\DBCS"));
        // From C:, the database's own directory the other drive's current one.
        Outcome r = run(nglist(L"D:" + c.args), L"C:\\DBCS", {L"=D:=" + c.cwd});
        std::string what = testing::PrintToString(c.cwd + L" " + c.args);
        EXPECT_EQ(r.status, 0u) << what << "\n" << r.err;
        EXPECT_EQ(file_lines(r.out), c.files) << what;
        std::vector<std::wstring> made = c.listings;
        std::sort(made.begin(), made.end());
        EXPECT_EQ(wtest::files_in(L"C:\\DBCS"), made) << what;
        for (const std::wstring& l : c.listings) EXPECT_EQ(wtest::get(L"C:\\DBCS\\" + l), kListing) << what;
    }
    // And from within the directory itself.
    for (const Case& c : cases) {
        if (c.args != L"*.NG") continue;
        Outcome r = run(nglist(c.args), c.cwd);
        EXPECT_EQ(r.status, 0u) << testing::PrintToString(c.cwd) << "\n" << r.err;
        EXPECT_EQ(wtest::get(c.cwd + L"\\" + c.listings[0]), kListing) << testing::PrintToString(c.cwd);
    }
}

// The forms of a path that the system takes for a file on a drive.
TEST_F(Nglist, PathFormsTheSystemTakesConvertWhatItWouldOpen) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\FORMS"));
    ASSERT_TRUE(wtest::put(L"D:\\FORMS\\TOOLS.NG", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\FORMS\\Long Name Notes.ng", kDatabase));
    ASSERT_TRUE(wtest::put(L"\\\\?\\D:\\FORMS\\DOT.NG.", kDatabase));   // a name only \\?\ can give
    std::wstring shorter = wtest::short_name(L"D:\\FORMS\\Long Name Notes.ng");
    const std::string tools = "D:\\FORMS\\TOOLS.NG", notes = "D:\\FORMS\\LONG NAME NOTES.NG";
    struct Case {
        std::wstring args;
        std::vector<std::string> files;       // the file lines' names
        std::vector<std::wstring> listings;   // made in the current directory
        std::string message;                  // on standard error, with status 1
    };
    std::vector<Case> cases = {
        {L"\\\\?\\D:\\FORMS\\TOOLS.NG", {tools}, {L"TOOLS.TXT"}, ""},
        {L"\\\\?\\d:\\forms\\*.NG", {notes, tools}, {L"LONG NAME NOTES.TXT", L"TOOLS.TXT"}, ""},
        {L"\\\\?\\D:\\FORMS\\DOT.NG.", {"D:\\FORMS\\DOT.NG."}, {L"DOT.NG.TXT"}, ""},
        {L"\\\\.\\D:\\FORMS\\TOOLS.NG", {tools}, {L"TOOLS.TXT"}, ""},
        {L"//./D:/FORMS/TOOLS.NG", {tools}, {L"TOOLS.TXT"}, ""},
        {L"D:\\FORMS\\TOOLS.NG.", {tools}, {L"TOOLS.TXT"}, ""},
        {L"\"D:\\FORMS\\TOOLS.NG. .\"", {tools}, {L"TOOLS.TXT"}, ""},
        {L"D:\\FORMS\\TOOLS.NG:x", {}, {},
         "nglist: D:\\FORMS\\TOOLS.NG:x: names a stream of a file (name:stream), which is not converted\r\n"},
        {L"\\\\server\\share\\TOOLS.NG", {}, {},
         "nglist: \\\\server\\share\\TOOLS.NG: is a network or device path; patterns are searched on drives only\r\n"},
        {L"\\\\?\\UNC\\server\\share\\TOOLS.NG", {}, {},
         "nglist: \\\\?\\UNC\\server\\share\\TOOLS.NG: is a network or device path; patterns are searched on drives "
         "only\r\n"},
    };
    // Wine makes short names of its own (LONG~WPP.NG); a file system that
    // keeps none gives the long name back.
    if (shorter.find(L'~') != std::wstring::npos)
        cases.push_back({L"D:\\FORMS\\" + shorter, {notes}, {L"LONG NAME NOTES.TXT"}, ""});
    else
        ADD_FAILURE() << "no short name: " << testing::PrintToString(shorter);
    for (const Case& c : cases) {
        ASSERT_TRUE(wtest::fresh_dir(L"C:\\FORMS"));
        Outcome r = run(nglist(c.args), L"C:\\FORMS");
        std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.message.empty() ? 0u : 1u) << what << "\n" << r.err;
        EXPECT_EQ(file_lines(r.out), c.files) << what;
        if (!c.message.empty()) {
            EXPECT_EQ(r.err, c.message) << what;
        }
        EXPECT_EQ(wtest::files_in(L"C:\\FORMS"), c.listings) << what;
    }
}

// The start-up code gives main the arguments in the code page; the program
// takes them from the command line as it was typed, in UTF-8.
TEST(Arguments, AreTheCommandLineAsTyped) {
    std::wstring probe = L"\"" + beside_me(L"args_probe.exe") + L"\" ";
    Outcome r = run(probe + L"plain.ng \u65E5\u672C.ng \u03A9mega.ng caf\u00E9.ng \"two words\" x\uFF02y \xDC00 last",
                    L"C:\\");
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.out, "plain.ng\r\n\xE6\x97\xA5\xE6\x9C\xAC.ng\r\n\xCE\xA9mega.ng\r\ncaf\xC3\xA9.ng\r\ntwo words\r\n"
                     "x\xEF\xBC\x82y\r\nrefused: holds half of a UTF-16 surrogate pair, which UTF-8 cannot carry\r\n"
                     "last\r\n");
}

}  // namespace
