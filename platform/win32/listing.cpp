// A listing on this host: a scratch file beside its name, renamed onto
// the name through its own handle when kept, marked for deletion through
// it when discarded.  Its full buffers are written behind (behind.h).
#include "../host.h"
#include "behind.h"
#include "win32.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace dos::host {

namespace {

// The open file `f` renamed to the DOS path `to` ("\\?\X:\..."), replacing
// what is there: through the handle, the system's one call for it, where
// MoveFileExW opens the file again by its name.  The system takes the new
// name in its own form, "\??\X:\...".
bool rename_to(HANDLE f, const std::wstring& to) {
    std::wstring nt = L"\\??\\" + to.substr(4);
    std::vector<char> space(sizeof(FILE_RENAME_INFO) + nt.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(space.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nt.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, nt.c_str(), nt.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(f, FileRenameInfo, info, static_cast<DWORD>(space.size()));
}

// Whether another program has the file `name` open: then a handle that
// shares nothing is refused.  A rename onto a file held open is refused
// as access denied, whatever the holder shares.
bool held_open(const std::wstring& name) {
    HANDLE f = CreateFileW(name.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (f == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(f);
    return false;
}

// Marks the scratch file open as `f` for deletion, through the handle, so
// that it goes at the close: true if it was.
bool mark_gone(HANDLE f) {
    FILE_DISPOSITION_INFO gone = {TRUE};
    return SetFileInformationByHandle(f, FileDispositionInfo, &gone, sizeof gone);
}

unsigned scratch_count = 0;

// Gives back `l`'s lent buffer and waits for what went behind: 0, or the
// error of the first write that failed.  An interrupt ends the wait: what
// is still to go is dropped, and the handle stays open (its value must not
// reach another file before the last write is done); marked for deletion,
// the file goes as the process ends.
int written(ListingState& l) {
    win32::give_back_behind(l.behind);
    const int e = win32::wait_behind(l.behind);
    if (e != win32::GAVE_UP) return e;
    win32::forget_behind(l.behind);
    return EINTR;
}

// Marks the listing open as `f` for deletion, and closes it but after an
// interrupt (written()); where it could not be marked, it is deleted by
// name once closed, as best it can.
void remove_file(ListingState& l, HANDLE f, bool interrupted) {
    const bool marked = mark_gone(f);
    if (interrupted) return;
    CloseHandle(f);
    if (!marked) DeleteFileW(l.scratch.c_str());
}

}  // namespace

Created Listing::create(const char*, const NameState& old, int* err) {
    discard();
    ListingState& l = state_;
    win32::Resolved r = old.place.r;
    if (r.steps.empty()) {
        *err = EISDIR;
        return Created::FAILED;
    }
    l.name = win32::system_path(r);
    // A name that seems free and was not probed is probed now; taken and
    // yet nothing there to ask is a link that leads nowhere.
    if (old.kind == NameState::NONE && !old.place.free && win32::probe(l.name) == win32::Probe::TAKEN &&
        GetFileAttributesW(l.name.c_str()) == INVALID_FILE_ATTRIBUTES)
        return Created::IS_LINK;
    r.steps.pop_back();
    std::wstring dir = win32::system_path(r);
    if (dir.back() != L'\\') dir += L'\\';
    // A hidden or system listing stays so once replaced.
    DWORD kept = old.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    std::wstring prefix = dir + L".nglist-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    HANDLE f;
    DWORD e;
    do {
        l.scratch = prefix + std::to_wstring(scratch_count++);
        f = CreateFileW(l.scratch.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                        kept ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
        e = f == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    } while (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS);
    if (f == INVALID_HANDLE_VALUE) {
        *err = win32::error_code(e);
        return Created::FAILED;
    }
    l.file = f;
    l.behind = win32::Behind{f};
    return Created::CREATED;
}

// Only the listing stops at Ctrl-C: what the console was given is still
// to reach it.  A write waits for those behind it, and tells the first of
// them that failed.
bool Listing::write(const char* s, std::size_t n, int* err) {
    if (!is_open() || interrupted()) {
        *err = is_open() ? EINTR : EBADF;
        return false;
    }
    if (int e = win32::wait_behind(state_.behind)) {
        *err = e == win32::GAVE_UP ? EINTR : e;
        return false;
    }
    return host::write(reinterpret_cast<handle>(state_.file), s, n, err);
}

bool Listing::write_behind(const char* s, std::size_t n, int* err) {
    if (!is_open() || interrupted()) {
        *err = is_open() ? EINTR : EBADF;
        return false;
    }
    const int handed = win32::write_behind(state_.behind, s, n, err);
    return handed > 0 || (handed == 0 && write(s, n, err));
}

char* Listing::lend() { return is_open() ? win32::lend_behind(state_.behind) : nullptr; }

Listing::Kept Listing::keep(int* err) {
    ListingState& l = state_;
    if (!is_open()) {
        *err = EBADF;
        return NOT_WRITTEN;
    }
    HANDLE f = l.file;
    l.file = nullptr;
    if (int e = written(l)) {
        remove_file(l, f, e == EINTR);
        *err = e;
        return NOT_WRITTEN;
    }
    bool kept = rename_to(f, l.name);
    DWORD e = kept ? ERROR_SUCCESS : GetLastError();
    if (!kept && e == ERROR_ACCESS_DENIED && held_open(l.name)) e = ERROR_SHARING_VIOLATION;
    // Else removed, as best it can: the failure it follows is the one
    // reported.
    bool marked = !kept && mark_gone(f);
    // Every byte is out: a close tells of its handle alone, and fails only
    // for one that the rename could not have taken.
    if (!CloseHandle(f) && kept) {
        kept = false;
        e = GetLastError();
    }
    if (kept) return KEPT;
    if (!marked) DeleteFileW(l.scratch.c_str());
    *err = win32::error_code(e);
    return NOT_NAMED;
}

void Listing::discard() {
    ListingState& l = state_;
    if (!is_open()) return;
    HANDLE f = l.file;
    l.file = nullptr;
    remove_file(l, f, written(l) == EINTR);
}

}  // namespace dos::host
