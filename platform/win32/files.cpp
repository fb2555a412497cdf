#include "../host.h"
#include "host.h"

#include <cerrno>
#include <cstring>

namespace dos::host {

namespace {

HANDLE as_handle(handle h) { return reinterpret_cast<HANDLE>(h); }

bool identify(HANDLE h, FileId* id, BY_HANDLE_FILE_INFORMATION* info) {
    if (!GetFileInformationByHandle(h, info)) return false;
    *id = {info->dwVolumeSerialNumber, static_cast<std::uint64_t>(info->nFileIndexHigh) << 32 | info->nFileIndexLow,
           true};
    return true;
}

// Shared every way, so that a listing of the same file can be opened and
// then recognised as the input, as on the other hosts.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

long read(handle h, void* dst, std::size_t n, int* err) {
    DWORD got = 0;
    DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (ReadFile(as_handle(h), dst, want, &got, nullptr)) return static_cast<long>(got);
    DWORD e = GetLastError();
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
    *err = win32::error_code(e);
    return -1;
}

bool write(handle h, const char* s, std::size_t n, int* err) {
    while (n) {
        DWORD put = 0;
        DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
        if (!WriteFile(as_handle(h), s, want, &put, nullptr)) {
            *err = win32::error_code(GetLastError());
            return false;
        }
        s += put;
        n -= put;
    }
    return true;
}

int close(handle h) { return CloseHandle(as_handle(h)) ? 0 : win32::error_code(GetLastError()); }

InFile::Open open_input(const char* path, handle* h, FileId* id, std::int64_t* size, int* err) {
    win32::Resolved r;
    if (!win32::resolve(path, false, &r)) {
        *err = ENOENT;
        return InFile::FAILED;
    }
    std::wstring sys = win32::system_path(r);
    DWORD a = GetFileAttributesW(sys.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return InFile::NOT_REGULAR;
    HANDLE f = CreateFileW(sys.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        *err = win32::error_code(GetLastError());
        return InFile::FAILED;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(f) != FILE_TYPE_DISK || !identify(f, id, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(f);
        return InFile::NOT_REGULAR;
    }
    // The entry's size may be a link's own, or stale for a hard link.
    LARGE_INTEGER n;
    if (!GetFileSizeEx(f, &n)) {
        *err = win32::error_code(GetLastError());
        CloseHandle(f);
        return InFile::FAILED;
    }
    *size = n.QuadPart;
    *h = reinterpret_cast<handle>(f);
    return InFile::OPENED;
}

OutFile::Create create_output(const char* path, const FileId& input, handle* h, int* err) {
    win32::Resolved r;
    if (!win32::resolve(path, true, &r)) {
        *err = ENOENT;
        return OutFile::FAILED;
    }
    std::wstring sys = win32::system_path(r);
    // Opened without truncating: nothing is emptied before it is known not
    // to be the file being read.
    HANDLE f = CreateFileW(sys.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        DWORD a = GetFileAttributesW(sys.c_str());
        *err = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : win32::error_code(e);
        return OutFile::FAILED;
    }
    FileId me;
    BY_HANDLE_FILE_INFORMATION info;
    bool disk = GetFileType(f) == FILE_TYPE_DISK;
    if (disk && identify(f, &me, &info) && input.known && me.volume == input.volume && me.index == input.index) {
        CloseHandle(f);
        return OutFile::IS_INPUT;
    }
    if (disk && !SetEndOfFile(f)) {
        *err = win32::error_code(GetLastError());
        CloseHandle(f);
        return OutFile::FAILED;
    }
    *h = reinterpret_cast<handle>(f);
    return OutFile::CREATED;
}

const char* error_text(int code) { return std::strerror(code); }

}  // namespace dos::host
