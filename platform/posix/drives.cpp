#include "drives.h"

#include "../ascii.h"
#include "../imitation/upper.h"
#include "../dos.h"
#include "names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace dos {

namespace {

struct Drive {
    bool present = false;
    std::string root;                // host directory, no trailing slash but "/"
    std::vector<std::string> cwd;    // host names below the root
    std::string text;                // the current directory as getcwd gives it, "" if it cannot
    std::string host;                // the current directory's host path

    void set_cwd(std::vector<std::string> steps, int number);
};

// "C:\DIR\SUB": kept with the directory, since it is asked for far more
// often than the directory changes.
void Drive::set_cwd(std::vector<std::string> steps, int number) {
    cwd = std::move(steps);
    host = root;
    for (const std::string& step : cwd) {
        if (host.back() != '/') host += '/';
        host += step;
    }
    text.assign(1, static_cast<char>('A' + number));
    text += ":\\";
    for (std::size_t i = 0; i < cwd.size(); ++i) {
        // Such a name cannot be told apart from two steps.
        if (cwd[i].find('\\') != std::string::npos) {
            text.clear();
            return;
        }
        if (i) text += '\\';
        text += upper(cwd[i]);
    }
}

Drive drives[26];
int current = 2;   // C:

std::vector<std::string> split_host(const std::string& path) {
    std::vector<std::string> steps;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) steps.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return steps;
}

// Drive C: is the host's root, its current directory the process's.
void start() {
    static bool started = false;
    if (started) return;
    started = true;
    // Without a working directory (it was removed) there is no drive at all.
    std::string buf(256, '\0');
    while (!::getcwd(&buf[0], buf.size())) {
        if (errno != ERANGE) return;
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::strlen(buf.c_str()));
    drives[2].present = true;
    drives[2].root.assign(1, '/');
    drives[2].set_cwd(split_host(buf), 2);
}

bool is_dir(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upcase(a[i]) != upcase(b[i])) return false;
    return true;
}

}  // namespace

namespace posix {

std::string host_path(const Resolved& r) {
    std::string s = drives[r.drive].root;
    for (const std::string& step : r.steps) {
        if (s.back() != '/') s += '/';
        s += step;
    }
    return s;
}

bool resolve(const char* path, bool may_be_new, Resolved* r) {
    start();
    if (std::strlen(path) >= MAX_PATHLEN) return false;
    r->drive = current;
    r->exists = true;
    if (!drives[current].present) return false;
    const char* full = path;
    if (path[0] && path[1] == ':') {
        char letter = upcase(path[0]);
        if (letter < 'A' || letter > 'Z' || !drives[letter - 'A'].present) return false;
        r->drive = letter - 'A';
        path += 2;
    }
    const Drive& d = drives[r->drive];
    bool from_cwd = !is_separator(*path);
    // A path that spells out the current directory, as the program's own
    // paths do, starts from it at once.
    std::size_t n = d.text.size();
    if (n && full != path && std::strncmp(full, d.text.c_str(), n) == 0 &&
        (d.text[n - 1] == '\\' || !full[n] || is_separator(full[n]))) {
        path = full + n;
        from_cwd = true;
    }
    if (from_cwd)
        r->steps = d.cwd;
    else
        r->steps.clear();
    r->kind = Kind::UNKNOWN;

    // Names that differ only in case map to one entry; along the drive's
    // current directory that entry is the current directory's own, so that
    // its name, read and given back, leads to the same place.  `shared`
    // counts the leading steps that are the current directory's.
    const std::vector<std::string>& cwd = d.cwd;
    std::size_t shared = r->steps.size();
    std::string dir = from_cwd ? d.host : d.root;
    const char* p = path;
    while (*p) {
        while (is_separator(*p)) ++p;
        const char* e = p;
        while (*e && !is_separator(*e)) ++e;
        std::string step(p, e);
        p = e;
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            r->kind = Kind::UNKNOWN;
            if (!r->steps.empty()) r->steps.pop_back();
            shared = std::min(shared, r->steps.size());
            dir = host_path(*r);
            continue;
        }
        std::size_t depth = r->steps.size();
        std::string found;
        r->kind = Kind::UNKNOWN;
        if (shared == depth && depth < cwd.size() && same_name(cwd[depth], step)) {
            found = cwd[depth];
            ++shared;
        } else if (!posix::find_name(dir, step, &found, &r->kind)) {
            while (is_separator(*p)) ++p;
            if (*p || !may_be_new) return false;
            found = upper(step);
            r->exists = false;
        }
        if (dir.back() != '/') dir += '/';
        dir += found;
        r->steps.push_back(std::move(found));
        if (!r->exists) break;
    }
    return true;
}

}  // namespace posix

void _dos_setdrive(unsigned drive, unsigned* count) {
    start();
    if (count) *count = 26;
    if (drive >= 1 && drive <= 26 && drives[drive - 1].present) current = static_cast<int>(drive) - 1;
}

void _dos_getdrive(unsigned* drive) {
    start();
    *drive = static_cast<unsigned>(current) + 1;
}

char* getcwd(char* buffer, std::size_t limit) {
    start();
    const Drive& d = drives[current];
    if (!d.present || d.text.empty() || d.text.size() + 1 > limit) return nullptr;
    std::memcpy(buffer, d.text.c_str(), d.text.size() + 1);
    return buffer;
}

int chdir(const char* path) {
    start();
    // Staying where one is needs no look at the disk; verpat does it often.
    if (path[0] && path[1] == ':') {
        char letter = upcase(path[0]);
        if (letter >= 'A' && letter <= 'Z' && drives[letter - 'A'].present && drives[letter - 'A'].text == path)
            return 0;
    }
    posix::Resolved r;
    if (!posix::resolve(path, false, &r)) return -1;
    if (r.steps == drives[r.drive].cwd) return 0;
    if (!is_dir(posix::host_path(r))) return -1;
    drives[r.drive].set_cwd(std::move(r.steps), r.drive);
    return 0;
}

bool add_drive(char letter, const char* root, const char* cwd) {
    start();
    letter = upcase(letter);
    if (letter < 'A' || letter > 'Z' || root[0] != '/') return false;
    std::string top = root;
    while (top.size() > 1 && top.back() == '/') top.pop_back();
    std::string here = (top == "/" ? std::string() : top) + "/" + cwd;
    if (!is_dir(top) || !is_dir(here)) return false;
    Drive& d = drives[letter - 'A'];
    d.present = true;
    d.root = top;
    d.set_cwd(split_host(cwd), letter - 'A');
    return true;
}

}  // namespace dos
