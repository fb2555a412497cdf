// nglist.exe as a shell starts it: with the current directories the shell
// hands down, and with arguments in UTF-16.  The programs beside this test
// are run with their console in files.
#include "examples/encoder.h"
#include "tests/win32/wfiles.h"

#include <gtest/gtest.h>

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

std::wstring nglist(const std::wstring& args) { return L"\"" + beside_me(L"nglist.exe") + L"\" " + args; }

const std::string kDatabase = ng::header("Guide", {"By Someone", "", "", "", ""}) + ng::body("hello\n");
// What standard error shows while the database above converts.
const std::string kPlainProgress = "0 \r" + std::string(21, ' ') + "\r";
const std::string kListing = "!name : Guide\r\n!credits:\r\nBy Someone\r\n\r\n\r\n\r\n\r\nhello\r\n";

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
    ASSERT_TRUE(wtest::put(L"D:\\INHERIT\\GUIDE.NG", kDatabase));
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
        EXPECT_EQ(r.out.substr(0, 39), "\r\nFile          : D:\\INHERIT\\GUIDE.NG\r\n") << c.how;
        EXPECT_EQ(wtest::get(L"C:\\INHERIT\\GUIDE.TXT"), kListing) << c.how;
    }
}

// A directory whose name the code page cannot carry has no DOS name: no
// pattern is resolved from it, and none is searched elsewhere instead.
TEST_F(Nglist, ACurrentDirectoryWithoutADosNameIsReported) {
    const std::wstring unnamed = L"D:\\\u65E5\u672C";
    ASSERT_TRUE(wtest::fresh_dir(unnamed));
    ASSERT_TRUE(wtest::fresh_dir(L"C:\\UNNAMED"));
    ASSERT_TRUE(wtest::put(unnamed + L"\\GUIDE.NG", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\UNNAMED.NG", kDatabase));   // at the root, where it must not look
    struct Case {
        const char* how;
        const wchar_t* args;
        const wchar_t* cwd;
        std::vector<std::wstring> env;
        const char* message;
    };
    const Case cases[] = {
        {"the default drive's", L"*.NG", unnamed.c_str(), {},
         "nglist: *.NG: the current directory has no DOS name\r\n"},
        {"another drive's", L"D:UNNAMED.NG", L"C:\\UNNAMED", {L"=D:=" + unnamed},
         "nglist: D:UNNAMED.NG: the current directory has no DOS name\r\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run(nglist(c.args), c.cwd, c.env);
        EXPECT_EQ(r.status, 1u) << c.how;
        EXPECT_EQ(r.out, "") << c.how;
        EXPECT_EQ(r.err, c.message) << c.how;
    }
    EXPECT_FALSE(wtest::exists(unnamed + L"\\GUIDE.TXT"));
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
TEST_F(Nglist, SaysWhatStoppedAFile) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\STOPPED"));
    const std::string base(252, 'A');   // A...A.NG fits; A...A.TXT does not
    const std::wstring wbase(base.begin(), base.end());
    ASSERT_TRUE(wtest::put(L"D:\\STOPPED\\HELD.NG", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\STOPPED\\" + wbase + L".NG", kDatabase));
    HANDLE held = CreateFileW(L"D:\\STOPPED\\HELD.NG", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct Case {
        std::wstring args;
        std::string message;
    } cases[] = {
        {L"HELD.NG", "nglist: cannot open D:\\STOPPED\\HELD.NG: in use by another program\r\n"},
        {wbase + L".NG", "nglist: cannot create D:\\STOPPED\\" + base + ".TXT: File name too long\r\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run(nglist(c.args), L"D:\\STOPPED");
        EXPECT_EQ(r.status, 1u) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    CloseHandle(held);
}

// D:\ODD is made by the test runner from the host's side: A<B.NG and
// WHAT?.NG, which Wine shows but the system cannot open.
TEST_F(Nglist, ADatabaseTheSystemCannotOpenIsReportedWithTheReason) {
    if (!wtest::exists(L"D:\\ODD")) GTEST_SKIP() << "no host names made in D:\\ODD";
    ASSERT_TRUE(wtest::fresh_dir(L"C:\\ODD"));
    Outcome r = run(nglist(L"D:\\ODD\\*.NG"), L"C:\\ODD");
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.out, "\r\nFile          : D:\\ODD\\A<B.NG\r\n\r\nFile          : D:\\ODD\\WHAT?.NG\r\n");
    EXPECT_EQ(r.err, "nglist: cannot open D:\\ODD\\A<B.NG: name not valid on Windows\r\n"
                     "nglist: cannot open D:\\ODD\\WHAT?.NG: name not valid on Windows\r\n");
}

// 日本.ng reaches main as ??.NG, which would match AB.NG; Ωmega.ng as
// Omega.ng, another file.
TEST_F(Nglist, AnArgumentTheCodePageCannotCarryIsReported) {
    if (GetACP() != 1252) GTEST_SKIP() << "written for code page 1252";
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\UNI"));
    ASSERT_TRUE(wtest::put(L"D:\\UNI\\AB.NG", kDatabase));
    ASSERT_TRUE(wtest::put(L"D:\\UNI\\OMEGA.NG", kDatabase));
    Outcome r = run(nglist(L"D:\\UNI\\\u65E5\u672C.ng \u03A9mega.ng"), L"D:\\UNI");
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "nglist: D:\\UNI\\??.ng: holds characters the system's code page cannot carry\r\n"
                     "nglist: Omega.ng: holds characters the system's code page cannot carry\r\n");
    EXPECT_FALSE(wtest::exists(L"D:\\UNI\\AB.TXT"));
    EXPECT_FALSE(wtest::exists(L"D:\\UNI\\OMEGA.TXT"));
}

// The start-up code gives main the arguments in the code page; the check
// holds them against the command line as it was typed.
TEST(Arguments, OnlyThoseTheCodePageCarriesExactlyAreAsTyped) {
    if (GetACP() != 1252) GTEST_SKIP() << "written for code page 1252";
    std::wstring probe = L"\"" + beside_me(L"args_probe.exe") + L"\" ";
    Outcome r =
        run(probe + L"plain.ng \u65E5\u672C.ng \u03A9mega.ng caf\u00E9.ng \"two words\" x\uFF02y last", L"C:\\");
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.out, "1 0 0 1 1 0 1\r\n");
    r = run(probe + L"plain.ng \"two words\" C:\\dir\\", L"C:\\");
    EXPECT_EQ(r.out, "1 1 1\r\n");
}

}  // namespace
