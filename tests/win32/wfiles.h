// Files for the Windows tests, named in UTF-16 so that a name may hold what
// the code page cannot carry.  Each test keeps to a directory of its own on
// D:, which the test runner maps onto an empty directory.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wtest {

inline bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline bool put(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
    return CloseHandle(f) && ok;
}

inline std::string get(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "(none)";
    std::string bytes;
    char buf[4096];
    DWORD got;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) bytes.append(buf, got);
    CloseHandle(f);
    return bytes;
}

// An empty directory `dir`, made anew (one level: its files go).
inline bool fresh_dir(const std::wstring& dir) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do
            if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                std::wstring file = dir + L"\\" + d.cFileName;
                SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(file.c_str());
            }
        while (FindNextFileW(h, &d));
        FindClose(h);
    }
    return CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The names of the files in `dir`, sorted.
inline std::vector<std::wstring> files_in(const std::wstring& dir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do
            if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(d.cFileName);
        while (FindNextFileW(h, &d));
        FindClose(h);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The system's short name for the file `path`, or its long one where it
// keeps none; "" when it cannot tell.
inline std::wstring short_name(const std::wstring& path) {
    wchar_t buf[MAX_PATH];
    DWORD n = GetShortPathNameW(path.c_str(), buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::wstring();
    std::wstring full(buf, n);
    return full.substr(full.find_last_of(L'\\') + 1);
}

inline bool has_drive(char letter) { return GetLogicalDrives() >> (letter - 'A') & 1; }

}  // namespace wtest
