// The least a Windows program does to convert the databases that one
// pattern matches, for nglist.exe's benchmark under Wine: each match is
// opened and read whole, and a .TXT file of its name in the current
// directory created and given as many bytes, translating nothing.
//   barewin PATTERN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

char buffer[1 << 17];   // nglist's buffer for each stream

bool copy(const std::wstring& from, const std::wstring& to) {
    HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = out != INVALID_HANDLE_VALUE;
    for (DWORD got; ok && ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got;) {
        DWORD put;
        ok = WriteFile(out, buffer, got, &put, nullptr) && put == got;
    }
    ok = (out == INVALID_HANDLE_VALUE || CloseHandle(out)) && ok;
    return CloseHandle(in) && ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: barewin PATTERN\n");
        return 2;
    }
    std::wstring pattern = argv[1];
    std::wstring dir = pattern.substr(0, pattern.find_last_of(L"\\/:") + 1);
    WIN32_FIND_DATAW found;
    HANDLE s = FindFirstFileW(pattern.c_str(), &found);
    if (s == INVALID_HANDLE_VALUE) return 1;
    int status = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::wstring name = found.cFileName;
        std::wstring base = name.substr(0, name.find_last_of(L'.'));
        if (!copy(dir + name, base + L".TXT")) status = 1;
    } while (FindNextFileW(s, &found));
    FindClose(s);
    return status;
}
