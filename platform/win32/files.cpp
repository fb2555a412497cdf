#include "../host.h"
#include "../imitation/upper.h"
#include "win32.h"

#include <winternl.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace dos::host {

namespace {

HANDLE as_handle(handle h) { return reinterpret_cast<HANDLE>(h); }

// What the system tells of the open file `f` in one call: its identity,
// size and time, and its attributes; false with the system's error as
// the last.  All that GetFileInformationByHandle() gives but the volume's
// serial number, which takes Wine a round through its mount manager, a
// millisecond a file, more than all the rest of a small database's work:
// a file is told by its index and its time of making instead.
bool query(HANDLE f, FileInfo* info, DWORD* attributes) {
    using Query = LONG(WINAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, FILE_INFORMATION_CLASS);
    using ErrorOf = ULONG(WINAPI*)(LONG);
    static HMODULE nt = GetModuleHandleW(L"ntdll.dll");
    static auto ask = reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(nt, "NtQueryInformationFile")));
    static auto error_of = reinterpret_cast<ErrorOf>(reinterpret_cast<void*>(GetProcAddress(nt, "RtlNtStatusToDosError")));
    if (!ask || !error_of) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    // The name that follows does not fit, and is not asked for.
    constexpr LONG NAME_CUT = static_cast<LONG>(0x80000005);   // STATUS_BUFFER_OVERFLOW
    FILE_ALL_INFORMATION all;
    IO_STATUS_BLOCK io;
    LONG status = ask(f, &io, &all, sizeof all, static_cast<FILE_INFORMATION_CLASS>(18));   // FileAllInformation
    if (status < 0 && status != NAME_CUT) {
        SetLastError(error_of(status));
        return false;
    }
    *info = FileInfo{};
    info->id = {0, static_cast<std::uint64_t>(all.InternalInformation.IndexNumber.QuadPart), true, false,
                all.BasicInformation.CreationTime.QuadPart};
    info->size = all.StandardInformation.EndOfFile.QuadPart;
    info->stamp = all.BasicInformation.LastWriteTime.QuadPart;
    *attributes = all.BasicInformation.FileAttributes;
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

// Whether the open file whose final path is `file` is the entry named by
// `r` itself rather than a file that a link of that name leads to: its
// final path is its directory's and then its own name.  Wine shows the
// host's symbolic link to a file as that file, with no sign of a link but
// this.  When the system cannot tell, the file is taken as it is.
bool reached_directly(const std::wstring& file, const win32::Resolved& r) {
    win32::Resolved up = r;
    up.steps.pop_back();
    // The directory's own final path, kept for the next listing in it: the
    // listings of a run go to one directory.  Should it have been put
    // elsewhere meanwhile, a name in it reads as reached through a link,
    // and is refused, never written through.
    static std::wstring asked, answer;
    std::wstring path = win32::system_path(up);
    if (path != asked || answer.empty()) {
        HANDLE d = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (d == INVALID_HANDLE_VALUE) return true;
        asked = path;
        answer = final_path(d);
        CloseHandle(d);
    }
    std::wstring dir = answer;
    if (file.empty() || dir.empty()) return true;
    if (dir.back() != L'\\') dir += L'\\';
    dir += win32::widen(r.steps.back());
    return CompareStringOrdinal(file.c_str(), static_cast<int>(file.size()), dir.c_str(), static_cast<int>(dir.size()),
                                TRUE) == CSTR_EQUAL;
}

// Of the names in the directory of `r` that are its last step in another
// case, the one the search reads (reached_before); false when there is
// none, or the directory cannot be listed.
bool twin_read(const win32::Resolved& r, std::string* pick) {
    win32::Resolved up = r;
    up.steps.pop_back();
    std::wstring all = win32::system_path(up);
    if (all.back() != L'\\') all += L'\\';
    all += L'*';
    WIN32_FIND_DATAW data;
    HANDLE s = FindFirstFileExW(all.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (s == INVALID_HANDLE_VALUE) return false;
    std::string dos = upper(r.steps.back()), name;
    pick->clear();
    do
        if (win32::narrow(data.cFileName, &name) && upper(name) == dos && (pick->empty() || reached_before(name, *pick)))
            *pick = name;
    while (FindNextFileW(s, &data));
    FindClose(s);
    return !pick->empty();
}

// Ctrl-C or Ctrl-Break, as the signal numbers of the C runtime give them.
volatile LONG caught = 0;

BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    InterlockedExchange(&caught, event == CTRL_C_EVENT ? SIGINT : SIGBREAK);
    return TRUE;
}

}  // namespace

long read(handle h, void* dst, std::size_t n, int* err) {
    DWORD got = 0;
    DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (!interrupted() && ReadFile(as_handle(h), dst, want, &got, nullptr)) return static_cast<long>(got);
    DWORD e = interrupted() ? ERROR_OPERATION_ABORTED : GetLastError();
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
    *err = interrupted() ? EINTR : win32::error_code(e);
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

// Nothing is written behind here: each write is done when it returns.
bool write_behind(handle h, const char* s, std::size_t n, int* err) { return write(h, s, n, err); }

int close(handle h) {
    return CloseHandle(as_handle(h)) ? 0 : win32::error_code(GetLastError());
}

InFile::Open open_input(const char* path, handle* h, FileInfo* info, int* err) {
    win32::Resolved r;
    if (!win32::resolve_name(path, &r)) {
        *err = r.error;
        return InFile::FAILED;
    }
    std::wstring sys = win32::system_path(r);
    HANDLE f = CreateFileW(sys.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        // Asked only now: what is there, if anything, and the system's own
        // error where nothing is.  It refuses to open a directory so.
        DWORD a = GetFileAttributesW(sys.c_str());
        if (a == INVALID_FILE_ATTRIBUTES) e = GetLastError();
        else if (e == ERROR_ACCESS_DENIED && (a & FILE_ATTRIBUTE_DIRECTORY)) return InFile::NOT_REGULAR;
        *err = win32::error_code(e);
        return InFile::FAILED;
    }
    DWORD attributes;
    if (GetFileType(f) != FILE_TYPE_DISK || !query(f, info, &attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(f);
        return InFile::NOT_REGULAR;
    }
    *h = reinterpret_cast<handle>(f);
    return InFile::OPENED;
}

namespace {

// Whether one probe tells that the name `path` is free, as it most often
// is; *taken where it finds something there.  A new name is made in upper
// case; one that is so already is probed as it will be made.  `r` is the
// name's steps, the system asked nothing else.
bool free_by_probe(const char* path, win32::Resolved& r, bool* taken) {
    *taken = false;
    if (!win32::resolve_name(path, &r) || r.steps.empty() || win32::is_device_name(r.steps.back()) ||
        r.steps.back() != upper(r.steps.back()))
        return false;
    const win32::Probe p = win32::probe(win32::system_path(r));
    *taken = p == win32::Probe::TAKEN;
    return p == win32::Probe::FREE;
}

HANDLE open_existing(const win32::Resolved& at) {
    return CreateFileW(win32::system_path(at).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Opens what `r` names, if it exists, for its attributes, with its final
// path in *file.  Of names that differ only in case, the system opens
// whichever its host lists first; the listing replaces the one a search
// reads, as every name does, and is renamed onto that very spelling,
// which then is r's last step.  Where nothing opens, the system's error
// is the last.
HANDLE open_as_searched(win32::Resolved& r, std::wstring* file) {
    HANDLE f = r.exists ? open_existing(r) : INVALID_HANDLE_VALUE;
    *file = f == INVALID_HANDLE_VALUE ? std::wstring() : final_path(f);
    std::size_t cut = file->find_last_of(L'\\');
    std::string pick;
    if (cut != std::wstring::npos && file->compare(cut + 1, std::wstring::npos, win32::widen(r.steps.back())) != 0 &&
        twin_read(r, &pick) && file->compare(cut + 1, std::wstring::npos, win32::widen(pick)) != 0) {
        CloseHandle(f);
        r.steps.back() = pick;
        f = open_existing(r);
        *file = f == INVALID_HANDLE_VALUE ? std::wstring() : final_path(f);
    }
    return f;
}

// What `r` names where nothing opens, the open's error `e`: nothing, or
// where the name is listed and yet not there to open, a link that leads
// nowhere, which is how Wine shows the host's.  False with *err for any
// other failure.
bool examine_missing(const win32::Resolved& r, DWORD e, NameState* found, int* err) {
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) {
        *err = win32::error_code(e);
        return false;
    }
    WIN32_FIND_DATAW data;
    HANDLE s = FindFirstFileW(win32::system_path(r).c_str(), &data);
    if (s != INVALID_HANDLE_VALUE) {
        FindClose(s);
        found->kind = NameState::LINK;
    }
    return true;
}

// What the file open as `f` is, reached by `r`, its final path `file`.
// False with *err where the system tells nothing of it.
bool examine_open(HANDLE f, const std::wstring& file, const win32::Resolved& r, NameState* found, int* err) {
    FileInfo info;
    DWORD attributes;
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (!query(f, &info, &attributes)) {
        *err = win32::error_code(GetLastError());
        return false;
    }
    // A link or a junction leads elsewhere; any other reparse point (a file
    // held in the cloud, say) is the file itself.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        GetFileInformationByHandleEx(f, FileAttributeTagInfo, &tag, sizeof tag) &&
        IsReparseTagNameSurrogate(tag.ReparseTag))
        found->kind = NameState::LINK;
    else if (GetFileType(f) != FILE_TYPE_DISK)
        found->kind = NameState::OTHER;
    else if (!reached_directly(file, r))
        found->kind = NameState::LINK;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        found->kind = NameState::DIRECTORY;
    else {
        found->kind = NameState::REGULAR;
        found->info = info;
        found->read_only = attributes & FILE_ATTRIBUTE_READONLY;
        found->attributes = attributes;
    }
    return true;
}

}  // namespace

bool examine_name(const char* path, NameState* found, int* err) {
    *found = NameState{};
    win32::Resolved& r = found->place.r;
    bool taken;
    if (free_by_probe(path, r, &taken)) {
        r.exists = false;
        found->place.free = true;
        return true;
    }
    // Whatever else the probe found is looked at closer.
    if (!taken && !win32::resolve(path, true, &r)) {
        *err = r.error;
        return false;
    }
    if (r.steps.empty()) {   // a drive's root
        found->kind = NameState::DIRECTORY;
        return true;
    }
    // Made through \\?\, a file of such a name would be real, and one that
    // other programs could neither open nor delete.
    if (win32::is_device_name(r.steps.back())) {
        *err = win32::DEVICE_NAME;
        return false;
    }
    std::wstring file;
    HANDLE f = open_as_searched(r, &file);
    if (f == INVALID_HANDLE_VALUE) return examine_missing(r, r.exists ? GetLastError() : ERROR_FILE_NOT_FOUND, found, err);
    const bool told = examine_open(f, file, r, found, err);
    CloseHandle(f);
    return told;
}

bool identify(handle h, FileInfo* info) {
    HANDLE f = as_handle(h);
    DWORD attributes;
    if (GetFileType(f) != FILE_TYPE_DISK) return false;
    if (query(f, info, &attributes)) return true;
    // Wine tells this much of a standard handle that is a descriptor of its
    // host: the file's index and times.
    FILE_ID_INFO id;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(f, FileIdInfo, &id, sizeof id) ||
        !GetFileInformationByHandleEx(f, FileBasicInfo, &basic, sizeof basic))
        return false;
    std::uint64_t index;
    static_assert(sizeof id.FileId.Identifier >= sizeof index);
    std::memcpy(&index, id.FileId.Identifier, sizeof index);
    *info = FileInfo{};
    info->id = {0, index, true, false, basic.CreationTime.QuadPart};
    return true;
}

int interrupted() { return caught; }

void end_interrupted(int) {
    // What the system gives a console program that Ctrl-C ends.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

void catch_console_events() { SetConsoleCtrlHandler(on_console_event, TRUE); }

}  // namespace dos::host

namespace dos::win32 {

Probe probe(const std::wstring& name) {
    HANDLE p = CreateFileW(name.c_str(), DELETE, host::SHARE_ALL, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (p == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? Probe::TAKEN : Probe::UNTOLD;
    }
    // Its close removes it, and fails only for what is no handle.
    CloseHandle(p);
    return Probe::FREE;
}

}  // namespace dos::win32
