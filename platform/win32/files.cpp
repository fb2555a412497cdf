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

// The final path the system gives for an open file or directory, links
// followed; "" when it gives none.
std::wstring final_path(HANDLE f) {
    return win32::system_text([f](wchar_t* buf, DWORD n) {
        return GetFinalPathNameByHandleW(f, buf, n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
}

// Whether the open file `f` is the entry named by `r` itself rather than
// a file that a link of that name leads to: its final path is its
// directory's and then its own name.  Wine shows the host's symbolic link
// to a file as that file, with no sign of a link but this.  When the
// system cannot tell, the file is taken as it is.
bool reached_directly(HANDLE f, const win32::Resolved& r) {
    std::wstring file = final_path(f);
    win32::Resolved up = r;
    up.steps.pop_back();
    HANDLE d = CreateFileW(win32::system_path(up).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (d == INVALID_HANDLE_VALUE) return true;
    std::wstring dir = final_path(d);
    CloseHandle(d);
    if (file.empty() || dir.empty()) return true;
    if (dir.back() != L'\\') dir += L'\\';
    dir += win32::widen(r.steps.back());
    return CompareStringOrdinal(file.c_str(), static_cast<int>(file.size()), dir.c_str(), static_cast<int>(dir.size()),
                                TRUE) == CSTR_EQUAL;
}

// Opens the listing `r` for writing, made if new, never through a link
// (*err ELOOP) and without truncating: nothing is emptied before it is
// known not to be the file being read.
HANDLE open_listing(const win32::Resolved& r, int* err) {
    std::wstring sys = win32::system_path(r);
    constexpr DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE f = CreateFileW(sys.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, flags, nullptr);
    DWORD e = f == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (e == ERROR_FILE_NOT_FOUND) {
        // Made only if nothing is there: a link that leads nowhere (which
        // Wine cannot open as it is) is left as it is, with its target unmade.
        f = CreateFileW(sys.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, CREATE_NEW, flags, nullptr);
        e = f == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) {
            *err = ELOOP;
            return INVALID_HANDLE_VALUE;
        }
        if (f != INVALID_HANDLE_VALUE) return f;   // new: nothing it could lead through
    }
    if (f == INVALID_HANDLE_VALUE) {
        DWORD a = GetFileAttributesW(sys.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT))
            *err = ELOOP;
        else if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
            *err = EISDIR;
        else
            *err = win32::error_code(e);
        return INVALID_HANDLE_VALUE;
    }
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (GetFileInformationByHandleEx(f, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(f);
        // A link or a junction leads elsewhere; any other reparse point
        // (a file held in the cloud, say) is the file itself, opened with
        // its filter's help.
        if (IsReparseTagNameSurrogate(tag.ReparseTag)) {
            *err = ELOOP;
            return INVALID_HANDLE_VALUE;
        }
        f = CreateFileW(sys.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            *err = win32::error_code(GetLastError());
            return INVALID_HANDLE_VALUE;
        }
    }
    if (GetFileType(f) == FILE_TYPE_DISK && !reached_directly(f, r)) {
        CloseHandle(f);
        *err = ELOOP;
        return INVALID_HANDLE_VALUE;
    }
    return f;
}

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
        *err = r.error;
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
        *err = r.error;
        return OutFile::FAILED;
    }
    if (r.steps.empty()) {   // a drive's root
        *err = EISDIR;
        return OutFile::FAILED;
    }
    // Made through \\?\, a file of such a name would be real, and one that
    // other programs could neither open nor delete.
    if (win32::is_device_name(r.steps.back())) {
        *err = win32::DEVICE_NAME;
        return OutFile::FAILED;
    }
    HANDLE f = open_listing(r, err);
    if (f == INVALID_HANDLE_VALUE) return OutFile::FAILED;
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

}  // namespace dos::host
