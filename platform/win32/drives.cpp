#include "../ascii.h"
#include "../dos.h"
#include "host.h"

#include <cerrno>
#include <cstring>

namespace dos {

namespace {

struct Drive {
    bool known = false;              // current directory read from the system
    std::vector<std::string> cwd;    // steps below the root
};

Drive drives[26];
int current = -1;   // none until started

bool drive_exists(int d) { return d >= 0 && d < 26 && (GetLogicalDrives() >> d & 1); }

std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> steps;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = i;
        while (j < path.size() && !is_separator(path[j])) ++j;
        if (j > i) steps.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return steps;
}

// "X:\A\B" as the system gives it: the drive number and its steps.
bool parse_full(const wchar_t* full, int* drive, std::vector<std::string>* steps) {
    std::string text;
    if (!win32::narrow(full, &text) || text.size() < 2 || text[1] != ':') return false;
    char letter = upcase(text[0]);
    if (letter < 'A' || letter > 'Z') return false;
    *drive = letter - 'A';
    *steps = split(text.substr(2));
    return true;
}

// The default drive is the one the process runs on; each drive's current
// directory is the system's, read when first needed.
void start() {
    static bool started = false;
    if (started) return;
    started = true;
    wchar_t buf[32768];
    DWORD n = GetCurrentDirectoryW(32768, buf);
    int d;
    std::vector<std::string> steps;
    if (n == 0 || n >= 32768 || !parse_full(buf, &d, &steps)) return;   // a network path: no drive
    current = d;
    drives[d].known = true;
    drives[d].cwd = steps;
}

Drive* drive(int d) {
    start();
    if (!drive_exists(d)) return nullptr;
    Drive& dr = drives[d];
    if (!dr.known) {
        dr.known = true;
        wchar_t bare[3] = {static_cast<wchar_t>(L'A' + d), L':', 0};
        wchar_t buf[32768];
        DWORD n = GetFullPathNameW(bare, 32768, buf, nullptr);
        int got;
        std::vector<std::string> steps;
        if (n && n < 32768 && parse_full(buf, &got, &steps) && got == d) dr.cwd = steps;
    }
    return &dr;
}

bool is_directory(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

namespace win32 {

std::wstring widen(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

bool narrow(const wchar_t* s, std::string* out) {
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, s, -1, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return false;
    std::string t(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, s, -1, &t[0], n, nullptr, &lossy);
    t.resize(static_cast<std::size_t>(n - 1));
    *out = std::move(t);
    return !lossy;
}

int error_code(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    default: return EIO;
    }
}

std::wstring system_path(const Resolved& r) {
    std::string s(1, static_cast<char>('A' + r.drive));
    s += ":\\";
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        if (i) s += '\\';
        s += r.steps[i];
    }
    return L"\\\\?\\" + widen(s);
}

bool resolve(const char* path, bool may_be_new, Resolved* r) {
    start();
    if (std::strlen(path) >= MAX_PATHLEN) return false;
    r->drive = current;
    r->exists = true;
    if (path[0] && path[1] == ':') {
        char letter = upcase(path[0]);
        if (letter < 'A' || letter > 'Z') return false;
        r->drive = letter - 'A';
        path += 2;
    }
    Drive* d = drive(r->drive);
    if (!d) return false;
    if (is_separator(*path))
        r->steps.clear();
    else
        r->steps = d->cwd;
    for (const std::string& step : split(path)) {
        if (step == ".") continue;
        if (step == "..") {
            if (!r->steps.empty()) r->steps.pop_back();
            continue;
        }
        r->steps.push_back(step);
    }
    if (GetFileAttributesW(system_path(*r).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    if (!may_be_new || r->steps.empty()) return false;
    std::string last = upper(r->steps.back());
    r->steps.pop_back();
    bool parent = is_directory(system_path(*r));
    r->steps.push_back(last);
    r->exists = false;
    return parent;
}

}  // namespace win32

void _dos_setdrive(unsigned number, unsigned* count) {
    start();
    if (count) *count = 26;
    if (number >= 1 && number <= 26 && drive_exists(static_cast<int>(number) - 1))
        current = static_cast<int>(number) - 1;
}

void _dos_getdrive(unsigned* number) {
    start();
    *number = current < 0 ? 0 : static_cast<unsigned>(current) + 1;
}

char* getcwd(char* buffer, std::size_t limit) {
    start();
    Drive* d = current < 0 ? nullptr : drive(current);
    if (!d) return nullptr;
    std::string text(1, static_cast<char>('A' + current));
    text += ":\\";
    for (std::size_t i = 0; i < d->cwd.size(); ++i) {
        if (i) text += '\\';
        text += upper(d->cwd[i]);
    }
    if (text.size() + 1 > limit) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

int chdir(const char* path) {
    win32::Resolved r;
    if (!win32::resolve(path, false, &r)) return -1;
    Drive* d = drive(r.drive);
    if (r.steps == d->cwd) return 0;
    if (!is_directory(win32::system_path(r))) return -1;
    d->cwd = std::move(r.steps);
    return 0;
}

// The drives here are the system's own.
bool add_drive(char, const std::string&, const std::string&) { return false; }

}  // namespace dos
