#include "names.h"

#include "watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dos::posix {

namespace {

// A directory is known by its identity, not by the path it was reached
// through: a link to it leads to the same listing, and a directory put in
// place of another is a new one.
struct Identity {
    dev_t dev;
    ino_t ino;
    bool operator==(const Identity&) const = default;
};

struct IdentityHash {
    std::size_t operator()(const Identity& id) const {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.ino) * 31 +
                                               static_cast<unsigned long long>(id.dev));
    }
};

Identity identity(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// Only watched directories are kept: the kernel reports every change to
// them, so a kept listing is exact.
std::unordered_map<Identity, Entries, IdentityHash> cache;
// The directory each watch was set on.
std::unordered_map<int, Identity> watched;
// Names the program has created since the reports were last read, in the
// order it created them.  Its own creation is reported like any other; of
// those, these are added to their listing rather than making it be read
// again.  Reports come in the same order, so the one to take is nearly
// always the first not yet taken.
std::vector<std::string> own;
std::size_t own_taken = 0;
// A directory that is not watched, read for one lookup.
Entries once;

// The directory a host path leads to, known without a look at the disk.
// Every directory along the path, from the root down, is watched and none
// is reached through a symbolic link, so the path can come to lead
// elsewhere only by a change of names that is reported (a step renamed,
// removed, or another put in its place) or by a mount.
struct Route {
    Identity id;
    std::vector<int> through;   // the watches along the path, the directory's own last
    int fd = -1;                // the directory itself, while held
    unsigned long used = 0;     // when it was last looked up through
};
std::unordered_map<std::string, Route> routes;
// Paths that could not be traced: looked at through their path each time,
// without trying again (a watch on a step would not be had).
std::unordered_set<std::string> untraced;

// The path last looked up through its route, and its listing: the same
// until a report comes or a held directory is let go.  The program looks
// in one directory many times in a row.
struct Last {
    std::string dir;
    Route* route = nullptr;   // nullptr: none
    const Entries* entries = nullptr;
} last;

// The routes whose directory is held open: a few, so that the program's
// own files always find a descriptor.  The one used longest ago makes room.
std::vector<Route*> held;
unsigned long lookups = 0;

// As many as leave most of the files the process may open to the rest of
// the program.
std::size_t most_held() {
    rlimit r;
    rlim_t room = getrlimit(RLIMIT_NOFILE, &r) == 0 ? r.rlim_cur : 0;
    return room == RLIM_INFINITY || room > 96 ? 32 : room > 32 ? static_cast<std::size_t>(room - 32) / 2 : 0;
}

void let_go(Route& r) {
    last.route = nullptr;
    if (r.fd < 0) return;
    ::close(r.fd);
    r.fd = -1;
    held.erase(std::find(held.begin(), held.end(), &r));
}

// Keeps `r`'s directory, open as `fd`, or closes it when none may be held.
void hold(Route& r, int fd) {
    std::size_t most = most_held();
    if (held.size() >= most && !held.empty())
        let_go(**std::min_element(held.begin(), held.end(), [](Route* a, Route* b) { return a->used < b->used; }));
    if (held.size() >= most) {
        ::close(fd);
        return;
    }
    r.fd = fd;
    held.push_back(&r);
}

void forget_routes() {
    for (Route* r : held) ::close(r->fd);
    held.clear();
    routes.clear();
}

// Forgets every route through the directory of watch `w`; `self`: also
// those that end there.
void reroute(int w, bool self) {
    for (auto it = routes.begin(); it != routes.end();) {
        const std::vector<int>& t = it->second.through;
        auto end = self ? t.end() : t.end() - 1;
        if (std::find(t.begin(), end, w) != end) {
            let_go(it->second);
            it = routes.erase(it);
        } else {
            ++it;
        }
    }
}

Kind kind_of(const dirent& e) {
#ifdef DT_UNKNOWN
    switch (e.d_type) {
    case DT_REG: return Kind::REGULAR;
    case DT_DIR: return Kind::DIRECTORY;
    case DT_UNKNOWN:
    case DT_LNK: return Kind::UNKNOWN;
    default: return Kind::OTHER;
    }
#else
    (void)e;
    return Kind::UNKNOWN;
#endif
}

void forget(int w) {
    auto it = watched.find(w);
    if (it != watched.end()) cache.erase(it->second);
}

// Whether `name` is one the program created itself; it is taken.
bool take_own(const char* name) {
    for (std::size_t i = own_taken; i < own.size(); ++i)
        if (own[i] == name) {
            std::swap(own[i], own[own_taken]);
            ++own_taken;
            return true;
        }
    return false;
}

void apply(const Change& c) {
    // The program's own scratch files come and go unseen: none is ever
    // looked for, and each goes before the next lookup but for the one
    // that is just then taking its listing's name.
    if ((c.kind == Change::CREATED || c.kind == Change::CHANGED) && c.name && is_scratch(c.name)) return;
    if (c.kind != Change::CREATED) last.route = nullptr;
    switch (c.kind) {
    case Change::LOST:
        cache.clear();
        forget_routes();
        return;
    case Change::MOUNTED:
        forget_routes();
        return;
    case Change::ENDED:
        forget(c.watch);
        watched.erase(c.watch);
        reroute(c.watch, true);
        return;
    case Change::CHANGED:
        // A change to a directory's own names; its own path is changed
        // by a change in the directory above it.
        forget(c.watch);
        reroute(c.watch, false);
        return;
    case Change::CREATED:
        break;
    }
    auto dir = watched.find(c.watch);
    if (dir == watched.end()) return;
    auto listing = cache.find(dir->second);
    if (listing == cache.end()) return;
    if (!take_own(c.name)) {   // another program's
        cache.erase(listing);
        last.route = nullptr;
        return;
    }
    listing->second.add(c.name, Kind::REGULAR);   // the program creates only files
}

// Reads the reports; each creation of the program's own was reported
// before it was noted, so the notes are done with.
void catch_up() {
    read_changes(apply);
    own.clear();
    own_taken = 0;
}

// The names in the directory open as `fd` (which is closed), the identity
// of the directory, and a watch on it (-1 if none) set before they were
// read.
bool read_dir(int fd, Entries* out, Identity* id, int* w) {
    if (fd < 0) return false;
    struct stat st;
    DIR* d = fstat(fd, &st) == 0 ? fdopendir(fd) : nullptr;
    if (!d) {
        ::close(fd);
        return false;
    }
    *id = identity(st);
    *w = watch(fd);
    out->clear();
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (!e) break;
        out->add(e->d_name, kind_of(*e));
    }
    bool whole = errno == 0;
    closedir(d);
    return whole;
}

// `extra`: O_NOFOLLOW where a step must be a directory of its own.
int open_dir(int at, const char* path, int extra = 0) {
    return ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra);
}

// Walks the absolute host path `dir` from the root, watching each
// directory before the step below it is taken, so that whatever the path
// leads to from then on is reported.  False when a step cannot be watched
// or is not a directory of its own (a symbolic link).  `*fd` receives the
// directory, open.
bool trace(const std::string& dir, Route* route, int* fd_out) {
    if (dir.empty() || dir[0] != '/' || !mounts_reported()) return false;
    route->through.clear();
    int fd = open_dir(AT_FDCWD, "/");
    std::size_t at = 1;
    for (;;) {
        if (fd < 0) return false;
        int w = watch(fd);
        if (w < 0) break;
        route->through.push_back(w);
        while (at < dir.size() && dir[at] == '/') ++at;
        if (at >= dir.size()) {
            struct stat st;
            if (fstat(fd, &st) != 0) break;
            route->id = identity(st);
            *fd_out = fd;
            return true;
        }
        std::size_t end = dir.find('/', at);
        if (end == std::string::npos) end = dir.size();
        std::string step = dir.substr(at, end - at);
        at = end;
        int below = open_dir(fd, step.c_str(), O_NOFOLLOW);
        ::close(fd);
        fd = below;
    }
    ::close(fd);
    return false;
}

// The listing of the directory open as `fd` (which is closed): read, and
// kept where the directory is watched.
const Entries* keep(int fd) {
    Entries entries;
    Identity id;
    int w;
    if (!read_dir(fd, &entries, &id, &w)) return nullptr;
    if (w < 0) {
        once = std::move(entries);
        return &once;
    }
    watched[w] = id;
    return &(cache[id] = std::move(entries));
}

}  // namespace

const Entries* list_dir(const std::string& dir, int* at) {
    if (at) *at = -1;
    catch_up();
    if (last.route && last.dir == dir) {
        last.route->used = ++lookups;
        if (at) *at = last.route->fd;
        return last.entries;
    }
    auto known_route = routes.find(dir);
    if (known_route != routes.end()) {
        Route& r = known_route->second;
        r.used = ++lookups;
        auto known = cache.find(r.id);
        if (known != cache.end()) {
            last = {dir, &r, &known->second};
            if (at) *at = r.fd;
            return &known->second;
        }
        // The path leads to the held directory still: read through it.
        if (r.fd >= 0) {
            const Entries* entries = keep(open_dir(r.fd, "."));
            if (at && entries != &once) *at = r.fd;
            return entries;
        }
    }

    Route route;
    int fd = -1;
    bool traced = !untraced.count(dir) && trace(dir, &route, &fd);
    if (!traced) untraced.insert(dir);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    if (traced && identity(st) == route.id) {
        Route& r = routes[dir];
        let_go(r);
        r = std::move(route);
        r.used = ++lookups;
        hold(r, fd);
    } else if (fd >= 0) {
        ::close(fd);
    }
    // Reports are read after the stat, so that they hold the removal of
    // any directory whose identity the one found now has taken over.
    catch_up();
    auto known = cache.find(identity(st));
    if (known != cache.end()) return &known->second;
    return keep(open_dir(AT_FDCWD, dir.c_str()));
}

void note_created(std::string_view name) { own.emplace_back(name); }

const std::string& scratch_prefix() {
    static const std::string prefix = ".nglist-" + std::to_string(getpid()) + "-";
    return prefix;
}

bool is_scratch(std::string_view name) { return name.starts_with(scratch_prefix()); }

}  // namespace dos::posix
