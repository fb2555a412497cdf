#include "names.h"

#include "../ascii.h"
#include "../imitation/upper.h"
#include "watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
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
// Names the program has created since the reports were last read.  Its own
// creation is reported like any other; of those, these are added to their
// listing rather than making it be read again.
std::unordered_multiset<std::string> own;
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
};
std::unordered_map<std::string, Route> routes;
// Paths that could not be traced: looked at through their path each time,
// without trying again (a watch on a step would not be had).
std::unordered_set<std::string> untraced;

// Forgets every route through the directory of watch `w`; `self`: also
// those that end there.
void reroute(int w, bool self) {
    for (auto it = routes.begin(); it != routes.end();) {
        const std::vector<int>& t = it->second.through;
        auto end = self ? t.end() : t.end() - 1;
        if (std::find(t.begin(), end, w) != end)
            it = routes.erase(it);
        else
            ++it;
    }
}

// Takes `name` into `entries`, unless the DOS view cannot show it.
void add(Entries* entries, std::string name, Kind kind) {
    if (name == "." || name == ".." || name.find('\\') != std::string::npos) return;
    std::string up = upper(name);
    entries->insert({std::move(up), std::move(name), kind});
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

void apply(const Change& c) {
    switch (c.kind) {
    case Change::LOST:
        cache.clear();
        routes.clear();
        return;
    case Change::MOUNTED:
        routes.clear();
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
    auto mine = own.find(c.name);
    if (mine == own.end()) {   // another program's
        cache.erase(listing);
        return;
    }
    own.erase(mine);
    add(&listing->second, c.name, Kind::REGULAR);   // the program creates only files
}

// The names in `dir`, the identity of the directory they were read from,
// and a watch on it (-1 if none) set before they were read.
bool read_dir(const std::string& dir, Entries* out, Identity* id, int* w) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        add(out, e->d_name, kind_of(*e));
    }
    bool whole = errno == 0;
    closedir(d);
    return whole;
}

// Walks the absolute host path `dir` from the root, watching each
// directory before the step below it is taken, so that whatever the path
// leads to from then on is reported.  False when a step cannot be watched
// or is not a directory of its own (a symbolic link).
bool trace(const std::string& dir, Route* route) {
    if (dir.empty() || dir[0] != '/' || !mounts_reported()) return false;
    route->through.clear();
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
            ::close(fd);
            return true;
        }
        std::size_t end = dir.find('/', at);
        if (end == std::string::npos) end = dir.size();
        std::string step = dir.substr(at, end - at);
        at = end;
        int below = ::openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = below;
    }
    ::close(fd);
    return false;
}

}  // namespace

const Entries* list_dir(const std::string& dir) {
    read_changes(apply);
    own.clear();   // each creation was reported before it was noted
    auto known_route = routes.find(dir);
    if (known_route != routes.end()) {
        auto known = cache.find(known_route->second.id);
        if (known != cache.end()) return &known->second;
    }

    Route route;
    bool traced = !untraced.count(dir) && trace(dir, &route);
    if (!traced) untraced.insert(dir);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    if (traced && identity(st) == route.id) routes[dir] = route;
    // Reports are read after the stat, so that they hold the removal of
    // any directory whose identity the one found now has taken over.
    read_changes(apply);
    own.clear();
    auto known = cache.find(identity(st));
    if (known != cache.end()) return &known->second;

    Entries entries;
    Identity id;
    int w;
    if (!read_dir(dir, &entries, &id, &w)) return nullptr;
    if (w < 0) {
        once = std::move(entries);
        return &once;
    }
    watched[w] = id;
    return &(cache[id] = std::move(entries));
}

Entries::const_iterator pick(const Entries& entries, Entries::const_iterator first, Entries::const_iterator* next) {
    auto found = first;
    auto e = first;
    for (; e != entries.end() && e->upper == first->upper; ++e)
        if (e->name == e->upper) found = e;
    *next = e;
    return found;
}

bool find_name(const std::string& dir, const std::string& name, std::string* found, Kind* kind) {
    const Entries* entries = list_dir(dir);
    if (!entries) return false;
    Entry key{upper(name), ""};
    auto it = entries->lower_bound(key);
    if (it == entries->end() || it->upper != key.upper) return false;
    // The exact name first, then the rule for upper-case names.
    for (auto e = it; e != entries->end() && e->upper == key.upper; ++e)
        if (e->name == name) {
            *found = e->name;
            if (kind) *kind = e->kind;
            return true;
        }
    Entries::const_iterator next;
    auto e = pick(*entries, it, &next);
    *found = e->name;
    if (kind) *kind = e->kind;
    return true;
}

void note_created(const std::string& name) { own.insert(name); }

}  // namespace dos::posix
