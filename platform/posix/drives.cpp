#include "drives.h"

#include "../ascii.h"
#include "../imitation/upper.h"
#include "../dos.h"
#include "../test_drives.h"
#include "names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace dos {

namespace {

struct Drive {
    bool present = false;
    std::string root;                // host directory, no trailing slash but "/"
    std::vector<std::string> cwd;    // host names below the root
    std::string text;                // the current directory as getcwd gives it, "" if it cannot
    std::string host;                // the current directory's host path
    dev_t dev = 0;                   // the current directory's identity
    ino_t ino = 0;
    // The current directory, held open: renamed, it is still the one the
    // drive is in, and removed, it is no other that came to its path.
    int fd = -1;

    // The directory the drive was in before its last change of directory.
    // A DOS name need not lead back to where it was read (a case twin, a
    // step that cannot be listed): a change back to it by that name goes
    // back to that very directory.
    struct Place {
        std::vector<std::string> cwd;
        std::string text, host;
        dev_t dev = 0;
        ino_t ino = 0;
        int fd = -1;
    } before;

    // Takes the directory `path`, open as `dir` (which it keeps), as the
    // current one.  False, `dir` closed, if it cannot be told what it is.
    bool set_cwd(const std::string& path, int dir, int number);
    void go_back() {
        std::swap(cwd, before.cwd);
        std::swap(text, before.text);
        std::swap(host, before.host);
        std::swap(dev, before.dev);
        std::swap(ino, before.ino);
        std::swap(fd, before.fd);
        seen = false;
    }
    // Whether the current directory is still where its host path leads,
    // or leads again once its new path is found: it may have been renamed
    // or removed.  Looked at once from each change of directory (or return
    // to one) and each file converted, to the next: the resolutions of a
    // file's paths ask many times within moments.  Whatever lies in the
    // current directory is reached through `fd` meanwhile, so a look a
    // moment old leads nowhere else.
    bool still_there() {
        if (!seen) {
            struct stat st;
            seen = (::stat(host.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) || moved();
        }
        return seen;
    }
    bool moved();
    bool seen = false;
};

std::vector<std::string> split_host(const std::string& path, std::size_t from = 0) {
    std::vector<std::string> steps;
    std::size_t i = from;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) steps.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return steps;
}

// The host path of the process's working directory, "" if it has none.
std::string working_directory() {
    std::string buf(256, '\0');
    while (!::getcwd(&buf[0], buf.size())) {
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

// `cwd`, the host names below `root`, as a host path.
std::string host_path(const std::string& root, const std::vector<std::string>& cwd) {
    std::string host = root;
    for (const std::string& step : cwd) {
        if (host.back() != '/') host += '/';
        host += step;
    }
    return host;
}

// Host path `path`, the root or a directory below it, as the current
// directory.  "C:\DIR\SUB": kept with the directory, since it is asked for
// far more often than the directory changes.
bool Drive::set_cwd(const std::string& path, int dir, int number) {
    struct stat st;
    if (fstat(dir, &st) != 0) {
        ::close(dir);   // searched through only: its close loses nothing
        return false;
    }
    if (before.fd >= 0) ::close(before.fd);
    before.cwd = std::move(cwd);
    before.text = std::move(text);
    before.host = std::move(host);
    before.dev = dev;
    before.ino = ino;
    before.fd = fd;
    fd = dir;
    dev = st.st_dev;
    ino = st.st_ino;
    seen = true;
    cwd = split_host(path, root.size());
    host = host_path(root, cwd);
    text.assign(1, static_cast<char>('A' + number));
    text += ":\\";
    for (std::size_t i = 0; i < cwd.size(); ++i) {
        // Such a name cannot be told apart from two steps.
        if (cwd[i].find('\\') != std::string::npos) {
            text.clear();
            return true;
        }
        if (i) text += '\\';
        text += upper(cwd[i]);
    }
    return true;
}

// The current directory, no longer where its host path leads, was renamed
// or removed while the program is in it.  Renamed within the drive, it is
// where the drive stays: its DOS name, which the paths already made from
// it hold, still leads to it, and its host path is the one it has now.
// Removed, or gone outside the drive, it leads nowhere.
bool Drive::moved() {
    if (fd < 0 || fchdir(fd) != 0) return false;
    // The process's own working directory serves nothing else: every host
    // path the program uses is absolute.
    std::string now = working_directory();
    struct stat st;
    if (now.empty() || ::stat(now.c_str(), &st) != 0 || st.st_dev != dev || st.st_ino != ino) return false;
    if (root != "/" && now != root && now.compare(0, root.size() + 1, root + "/") != 0) return false;
    cwd = split_host(now, root.size());
    host = host_path(root, cwd);
    return true;
}

Drive drives[26];
int current = 2;   // C:

// Drive C: is the host's root, its current directory the process's.
void start() {
    static bool started = false;
    if (started) return;
    started = true;
    // Without a working directory (it was removed) there is no drive at all.
    std::string here = working_directory();
    int dir = here.empty() ? -1 : posix::open_directory(".");
    if (dir < 0) return;
    drives[2].root.assign(1, '/');
    drives[2].present = drives[2].set_cwd(here, dir, 2);
}


bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upcase(a[i]) != upcase(b[i])) return false;
    return true;
}

}  // namespace

namespace posix {

namespace {

// A walk down a DOS path: the host path reached, and how it relates to the
// drive's current directory.
struct Walk {
    Drive& d;
    Resolved* r;
    std::size_t depth;    // steps below the drive's root
    std::size_t shared;   // how many of them are the current directory's own
};

// Appends host name `name` to the path reached.
void step_down(Walk& w, std::string_view name) {
    std::string& host = w.r->host;
    if (host.back() != '/') host += '/';
    w.r->name_at = host.size();
    host += name;
    ++w.depth;
}

void step_up(Walk& w) {
    if (!w.depth) return;
    std::string& host = w.r->host;
    host.resize(std::max(host.rfind('/'), w.d.root.size()));
    --w.depth;
    w.r->name_at = w.depth ? host.rfind('/') + 1 : host.size();
    w.shared = std::min(w.shared, w.depth);
}

Kind kind_of(const struct stat& st) {
    return S_ISREG(st.st_mode) ? Kind::REGULAR : S_ISDIR(st.st_mode) ? Kind::DIRECTORY
           : S_ISLNK(st.st_mode) ? Kind::UNKNOWN : Kind::OTHER;
}

// The step `step` below the path reached, by its directory's listing: the
// host name it maps to, if there is one.  A miss reads the directory again
// where it may have changed, since the name may have come since; not for a
// name that may be new (the listings the program makes, many in one
// directory), whose upper-case spelling, the name it would be made under,
// is looked at instead.  Where the directory cannot be listed, that
// spelling is all there is to try: the DOS view reaches it whatever else
// the directory holds.  `held`: the directory, where the drive holds it open
// as its current one, else -1.
bool step_by_listing(Walk& w, std::string_view step, bool may_be_new, bool fresh, int held) {
    Resolved* r = w.r;
    const Entries* entries = list_dir(r->host, fresh, &r->error);
    const Entry* found = entries ? entries->find(step) : nullptr;
    if (!found && entries && !fresh && !may_be_new) {
        entries = list_dir_if_changed(r->host, &r->error);
        found = entries ? entries->find(step) : nullptr;
    }
    if (found) {
        r->kind = found->kind;
        step_down(w, found->name);
        return true;
    }
    if (entries && !may_be_new) {
        r->error = ENOENT;
        return false;
    }
    std::string dir = r->host;
    std::string name = upper(std::string(step));
    step_down(w, name);
    struct stat st;
    if (held >= 0 ? fstatat(held, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 : lstat(r->host.c_str(), &st) == 0) {
        r->kind = kind_of(st);
        return true;
    }
    if (may_be_new && errno == ENOENT) {
        r->exists = false;
        return true;
    }
    if (!entries) r->unlisted = dir;
    else r->error = errno;
    return false;
}

// Where the walk of `path` (past any drive: `rest`) starts: the current
// directory, or the drive's root for a path from the root.  A path that
// spells out the current directory, as the program's own paths do, starts
// from it at once.  Gives the rest of the path to walk, or nullptr where
// the walk starts from a current directory that is gone.
const char* begin_walk(Walk& w, const char* path, const char* rest) {
    Drive& d = w.d;
    bool from_cwd = !is_separator(*rest);
    std::size_t n = d.text.size();
    if (n && path != rest && std::strncmp(path, d.text.c_str(), n) == 0 &&
        (d.text[n - 1] == '\\' || !path[n] || is_separator(path[n]))) {
        rest = path + n;
        from_cwd = true;
    }
    if (from_cwd && !d.still_there()) return nullptr;
    w.r->host = from_cwd ? d.host : d.root;
    w.depth = from_cwd ? d.cwd.size() : 0;
    w.shared = w.depth;
    w.r->name_at = w.depth ? w.r->host.rfind('/') + 1 : w.r->host.size();
    return rest;
}

}  // namespace

bool resolve(const char* path, bool may_be_new, Resolved* r, bool fresh) {
    start();
    r->exists = true;
    r->kind = Kind::UNKNOWN;
    r->error = ENOENT;
    r->unlisted.clear();
    r->held = -1;
    r->drive = current;
    if (std::strlen(path) >= MAX_PATHLEN) {
        r->error = ENAMETOOLONG;
        return false;
    }
    const char* rest = path;
    if (path[0] && path[1] == ':') {
        char letter = upcase(path[0]);
        if (letter < 'A' || letter > 'Z') return false;
        r->drive = letter - 'A';
        rest += 2;
    }
    if (!drives[r->drive].present) return false;
    Walk w{drives[r->drive], r, 0, 0};
    const char* p = begin_walk(w, path, rest);
    if (!p) return false;

    // Names that differ only in case map to one entry; along the drive's
    // current directory that entry is the current directory's own, so that
    // its name, read and given back, leads to the same place.
    const std::vector<std::string>& cwd = w.d.cwd;
    bool in_cwd = false;   // the last step's directory is the current directory
    while (*p) {
        while (is_separator(*p)) ++p;
        const char* e = p + std::strcspn(p, "\\/");   // to the next separator
        std::string_view step(p, static_cast<std::size_t>(e - p));
        for (p = e; is_separator(*p);) ++p;
        if (step.empty() || step == ".") continue;
        r->kind = Kind::UNKNOWN;
        in_cwd = step != ".." && w.shared == w.depth && w.depth == cwd.size();
        if (step == "..") {
            step_up(w);
        } else if (w.shared == w.depth && w.depth < cwd.size() && same_name(cwd[w.depth], step)) {
            step_down(w, cwd[w.depth]);
            ++w.shared;
        } else if (!step_by_listing(w, step, may_be_new && !*p, fresh, in_cwd ? w.d.fd : -1)) {
            return false;
        } else if (!r->exists) {
            break;
        }
    }
    r->error = 0;
    if (in_cwd) r->held = w.d.fd;
    return true;
}

int open_directory(const std::string& dir) {
#if defined(O_SEARCH)
    constexpr int how = O_SEARCH;
#elif defined(O_PATH)
    constexpr int how = O_PATH;
#else
    constexpr int how = O_RDONLY;
#endif
    return ::open(dir.c_str(), how | O_DIRECTORY | O_CLOEXEC);
}

void look_again() {
    for (Drive& d : drives) d.seen = false;
}

std::string dos_name(int drive, const std::string& host) {
    std::string text(1, static_cast<char>('A' + drive));
    text += ":\\";
    std::vector<std::string> steps = split_host(host, drives[drive].root.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i) text += '\\';
        text += upper(steps[i]);
    }
    return text;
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
    Drive& d = drives[current];
    if (!d.present || d.text.empty() || d.text.size() + 1 > limit || !d.still_there()) return nullptr;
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
    int number = path[0] && path[1] == ':' ? upcase(path[0]) - 'A' : current;
    if (number >= 0 && number < 26 && drives[number].present && !drives[number].before.text.empty() &&
        drives[number].before.text == path) {
        drives[number].go_back();
        return 0;
    }
    // A name that the kept listings give and that is gone since is looked
    // up once more after a fresh read.
    posix::Resolved r;
    int dir = -1;
    for (bool fresh : {false, true}) {
        if (!posix::resolve(path, false, &r, fresh)) break;
        if (r.host == drives[r.drive].host) return 0;
        if ((dir = posix::open_directory(r.host)) >= 0) break;
    }
    return dir >= 0 && drives[r.drive].set_cwd(r.host, dir, r.drive) ? 0 : -1;
}

const char* host_spelling(const char* path) {
    static std::string spelled;
    posix::Resolved r;
    // The whole path, a last step still to be made included.
    if (posix::resolve(path, true, &r)) return (spelled = r.host).c_str();
    // Else the longest start of it that leads somewhere, and the rest as
    // it was written.
    const std::string dos = path;
    for (std::size_t cut = dos.find_last_of("\\/"); cut != std::string::npos;
         cut = cut ? dos.find_last_of("\\/", cut - 1) : std::string::npos) {
        if (!posix::resolve(dos.substr(0, cut + 1).c_str(), false, &r)) continue;
        spelled = r.host;
        for (std::size_t i = cut; i < dos.size(); ++i) {
            char c = is_separator(dos[i]) ? '/' : dos[i];
            if (c != '/' || spelled.back() != '/') spelled += c;
        }
        return spelled.c_str();
    }
    return path;
}

bool add_drive(char letter, const char* root, const char* cwd) {
    start();
    letter = upcase(letter);
    if (letter < 'A' || letter > 'Z' || root[0] != '/') return false;
    std::string top = root;
    while (top.size() > 1 && top.back() == '/') top.pop_back();
    std::string here = (top == "/" ? std::string() : top) + "/" + cwd;
    struct stat st;
    if (stat(top.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    int dir = posix::open_directory(here);
    Drive& d = drives[letter - 'A'];
    if (dir < 0) return false;
    d.root = top;
    d.present = d.set_cwd(here, dir, letter - 'A');
    return d.present;
}

}  // namespace dos
