// The least a Windows program does to convert the databases that one
// pattern matches, for nglist.exe's benchmark under Wine: each match is
// opened and read whole, and its .TXT file in the current directory
// written whole or not at all, as nglist's listings are: a new file of
// its own there is given as many bytes, translating nothing, and then
// renamed onto the name through its open handle, the fewest calls that
// rename takes (MoveFileExW opens the file again by its name).
//   barewin PATTERN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

char buffer[1 << 17];   // nglist's buffer for each stream

// The open file `f` renamed to `to`, an NT path, replacing what is there.
bool rename_to(HANDLE f, const std::wstring& to) {
    std::vector<char> space(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(space.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, to.c_str(), to.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(f, FileRenameInfo, info, static_cast<DWORD>(space.size()));
}

bool copy(const std::wstring& from, const std::wstring& scratch, const std::wstring& to) {
    HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileW(scratch.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = out != INVALID_HANDLE_VALUE;
    DWORD got;
    while (ok && (ok = ReadFile(in, buffer, sizeof buffer, &got, nullptr)) && got) {
        DWORD put;
        ok = WriteFile(out, buffer, got, &put, nullptr) && put == got;
    }
    if (out != INVALID_HANDLE_VALUE) {
        ok = ok && rename_to(out, to);
        FILE_DISPOSITION_INFO gone = {TRUE};
        if (!ok) SetFileInformationByHandle(out, FileDispositionInfo, &gone, sizeof gone);
        ok = CloseHandle(out) && ok;
    }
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
    wchar_t here[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, here);
    if (n == 0 || n >= MAX_PATH) return 1;
    std::wstring listings = std::wstring(L"\\??\\") + here;
    if (listings.back() != L'\\') listings += L'\\';
    WIN32_FIND_DATAW found;
    HANDLE s = FindFirstFileW(pattern.c_str(), &found);
    if (s == INVALID_HANDLE_VALUE) return 1;
    int status = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::wstring name = found.cFileName;
        std::wstring base = name.substr(0, name.find_last_of(L'.'));
        if (!copy(dir + name, L".barewin-" + base, listings + base + L".TXT")) status = 1;
    } while (FindNextFileW(s, &found));
    FindClose(s);
    return status;
}
