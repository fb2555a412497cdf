#include "../ascii.h"
#include "../imitation/search.h"
#include "../imitation/upper.h"
#include "../dos.h"
#include "../host.h"
#include "win32.h"

#include <cerrno>
#include <cstring>

namespace dos {

namespace {

struct Drive {
    bool known = false;              // current directory read from the system
    bool named = false;              // it has a DOS name: UTF-8 carries it
    std::vector<std::string> cwd;    // steps below the root
    // The directory the drive was in before its last change of directory.
    // Its DOS name need not lead back to it (upper-cased, it may be the
    // name of a twin in another case on a host file system that tells
    // them apart): a change back to it by that name goes back to that
    // very directory.
    std::vector<std::string> before;
    bool before_named = false;
};

Drive drives[26];
int current = -1;   // none until started

// The drives there are, read once a run: the system takes some time over
// it (Wine lists every device), and a pattern asks many times.  A drive
// that goes away meanwhile fails at its next open, as any path that is
// gone does.  The list is the mount manager's, which under Wine lags
// behind the drives that paths reach: in the first moments after its
// server starts, or for a drive made since, a drive that opens files is
// missing from it.  So a drive missing from the list is asked of by its
// root, once a run, and the current directory's drive is one.
DWORD drives_present = 0;
DWORD drives_asked = 0;   // missing from the list, and asked of

bool drive_exists(int d) {
    if (d < 0 || d >= 26) return false;
    DWORD bit = DWORD{1} << d;
    if (!(drives_present & bit) && !(drives_asked & bit)) {
        drives_asked |= bit;
        wchar_t root[] = L"\\\\?\\A:\\";
        root[4] = static_cast<wchar_t>(L'A' + d);
        if (GetFileAttributesW(root) != INVALID_FILE_ATTRIBUTES) drives_present |= bit;
    }
    return drives_present & bit;
}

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

// The system's full form of `path` ("X:" gives that drive's current
// directory), or "" when there is none.
std::wstring full_path(const wchar_t* path) {
    return win32::system_text([path](wchar_t* buf, DWORD n) { return GetFullPathNameW(path, n, buf, nullptr); });
}

std::wstring current_directory() {
    return win32::system_text([](wchar_t* buf, DWORD n) { return GetCurrentDirectoryW(n, buf); });
}

// The drive number of "X:\A\B" as the system gives it, or -1 for a path
// on no drive (a network path).
int drive_of(const std::wstring& full) {
    if (full.size() < 2 || full[1] != L':') return -1;
    wchar_t letter = full[0] >= L'a' && full[0] <= L'z' ? full[0] - L'a' + L'A' : full[0];
    return letter >= L'A' && letter <= L'Z' ? letter - L'A' : -1;
}

// Takes the steps of `full`, a directory as the system gives it, as the
// drive's current directory; one UTF-8 cannot carry leaves it unnamed.
void take_cwd(Drive* dr, const std::wstring& full) {
    dr->known = true;
    std::string text;
    dr->named = win32::narrow(full.c_str() + 2, &text);
    dr->cwd = dr->named ? split(text) : std::vector<std::string>();
}

// The default drive is the one the process runs on; each drive's current
// directory is the system's, read when first needed.
void start() {
    static bool started = false;
    if (started) return;
    started = true;
    drives_present = GetLogicalDrives();
    std::wstring full = current_directory();
    int d = drive_of(full);
    if (d < 0) return;   // a network path: no drive
    drives_present |= DWORD{1} << d;
    current = d;
    take_cwd(&drives[d], full);
}

Drive* drive(int d) {
    start();
    if (!drive_exists(d)) return nullptr;
    Drive& dr = drives[d];
    if (!dr.known) {
        // The shell's current directory for another drive comes in the
        // environment, which is where the system looks for it.
        wchar_t bare[3] = {static_cast<wchar_t>(L'A' + d), L':', 0};
        std::wstring full = full_path(bare);
        if (drive_of(full) == d)
            take_cwd(&dr, full);
        else
            dr = Drive{true, false, {}, {}, false};   // unread: no name to give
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
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

bool narrow(const wchar_t* s, std::string* out) {
    // Exactly or not at all: half of a UTF-16 pair, which a name may hold,
    // has no UTF-8, and U+FFFD in its place would name another file.
    int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    std::string t(static_cast<std::size_t>(n), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s, -1, &t[0], n, nullptr, nullptr) != n) return false;
    t.resize(static_cast<std::size_t>(n - 1));
    *out = std::move(t);
    return true;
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

std::string dir_key(const Resolved& r) {
    std::string key(1, static_cast<char>('A' + r.drive));
    key += ":\\";
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        if (i) key += '\\';
        key += upper(r.steps[i]);
    }
    return key;
}

bool resolve_name(const char* path, Resolved* r) {
    start();
    r->error = ENAMETOOLONG;
    if (std::strlen(path) >= MAX_PATHLEN) return false;
    r->drive = current;
    r->exists = true;
    r->error = ENOENT;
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
    else if (d->named)
        r->steps = d->cwd;
    else
        return false;   // relative to a directory that has no DOS name
    for (const std::string& step : split(path)) {
        if (step == ".") continue;
        if (step == "..") {
            if (!r->steps.empty()) r->steps.pop_back();
            continue;
        }
        // The system's own word for a name longer than any it takes.
        if (step.size() > 255 && widen(step).size() > 255) {
            r->error = ENAMETOOLONG;
            return false;
        }
        // A host's file system under Wine may hold such a name; on Windows
        // it would be a stream of a file, A:B.NG the stream B.NG of A.
        if (step.find(':') != std::string::npos) {
            r->error = INVALID_NAME;
            return false;
        }
        r->steps.push_back(step);
    }
    // A match of the last search takes the host name the search picked: in
    // a case-sensitive folder the system would take any of its spellings.
    if (!r->steps.empty()) {
        std::string last = std::move(r->steps.back());
        r->steps.pop_back();
        const std::string* picked = searched_name(dir_key(*r), upper(last));
        r->steps.push_back(picked ? *picked : std::move(last));
    }
    return true;
}

bool resolve(const char* path, bool may_be_new, Resolved* r) {
    if (!resolve_name(path, r)) return false;
    std::wstring sys = system_path(*r);
    if (GetFileAttributesW(sys.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    r->error = error_code(GetLastError());
    if (!may_be_new || r->steps.empty()) return false;
    std::string last = upper(r->steps.back());
    r->steps.pop_back();
    bool parent = is_directory(system_path(*r));
    r->steps.push_back(last);
    r->exists = false;
    if (!parent) r->error = ENOENT;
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

namespace {

// The DOS name of the directory `steps` on drive `number`.
std::string dos_name(int number, const std::vector<std::string>& steps) {
    std::string text(1, static_cast<char>('A' + number));
    text += ":\\";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i) text += '\\';
        text += steps[i];
    }
    strupr(&text[0]);
    return text;
}

}  // namespace

char* getcwd(char* buffer, std::size_t limit) {
    start();
    Drive* d = current < 0 ? nullptr : drive(current);
    if (!d || !d->named) return nullptr;
    std::string text = dos_name(current, d->cwd);
    if (text.size() + 1 > limit) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

int chdir(const char* path) {
    start();
    int number = path[0] && path[1] == ':' ? upcase(path[0]) - 'A' : current;
    Drive* d = number >= 0 && number < 26 ? drive(number) : nullptr;
    if (d && d->before_named && dos_name(number, d->before) == path) {
        std::swap(d->cwd, d->before);
        std::swap(d->named, d->before_named);
        return 0;
    }
    win32::Resolved r;
    if (!win32::resolve(path, false, &r)) return -1;
    d = drive(r.drive);
    if (d->named && r.steps == d->cwd) return 0;
    if (!is_directory(win32::system_path(r))) return -1;
    d->before = std::move(d->cwd);
    d->before_named = d->named;
    d->cwd = std::move(r.steps);
    d->named = true;
    return 0;
}

const char* host_spelling(const char* path) {
    static std::string spelled;
    // Each name that is there in the case the system keeps it in (a short
    // name long); from the first that is not, the rest as it was written.
    std::string rest, dos = path;
    win32::Resolved r;
    while (!win32::resolve_name(dos.c_str(), &r)) {
        std::size_t cut = dos.find_last_of("\\/");
        if (cut == std::string::npos || cut + 1 == dos.size()) return path;
        rest.insert(0, dos, cut + 1);
        rest.insert(0, 1, '\\');
        dos.erase(cut + 1);
    }
    // A last step the system would not take (A:B.NG) may be a match of the
    // last search, which knows its host name.
    if (!rest.empty() && rest.find('\\', 1) == std::string::npos)
        if (const std::string* picked = searched_name(win32::dir_key(r), upper(rest.substr(1)))) rest = "\\" + *picked;
    std::vector<std::string> steps = std::move(r.steps);
    r.steps.clear();
    spelled = {static_cast<char>('A' + r.drive), ':'};
    bool there = true;
    for (std::string& step : steps) {
        r.steps.push_back(step);
        // The system reads these as wildcards, even in a name of its own.
        there = there && step.find_first_of("*?<>\"") == std::string::npos;
        WIN32_FIND_DATAW data;
        HANDLE h = there ? FindFirstFileExW(win32::system_path(r).c_str(), FindExInfoBasic, &data,
                                            FindExSearchNameMatch, nullptr, 0)
                         : INVALID_HANDLE_VALUE;
        std::string name;
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
        there = h != INVALID_HANDLE_VALUE && win32::narrow(data.cFileName, &name);
        spelled += "\\" + (there ? name : step);
    }
    if (steps.empty()) spelled += '\\';
    spelled += rest;
    return spelled.c_str();
}

}  // namespace dos
