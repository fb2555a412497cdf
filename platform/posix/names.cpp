#include "names.h"

#include "../ascii.h"
#include "../imitation/upper.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <unordered_map>

namespace dos::posix {

namespace {

struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime = {};
    // A directory changed within the clock tick of its reading may change
    // again without a new time stamp; such a listing is read again.
    bool trusted = false;
    // The program itself has since added a name, which gave the directory
    // a new time stamp: the next one seen is taken as that.
    bool added = false;
    // The clock tick in which the listing was last found current: within
    // it, a trusted listing of a directory that nothing else has changed
    // for a while is taken as it is.
    timespec checked = {};
    // The time stamp of the last change the program did not make itself.
    timespec changed = {};
    Entries entries;
};

std::unordered_map<std::string, Listing> cache;

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool read_dir(const std::string& dir, Entries* out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    out->clear();
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name.find('\\') != std::string::npos) continue;
        std::string up = upper(name);
        out->insert({std::move(up), std::move(name)});
    }
    closedir(d);
    return true;
}

// Reads `dir`, whose state `st` was taken just before.
bool load(const std::string& dir, const struct stat& st, Listing* l) {
    if (!read_dir(dir, &l->entries)) return false;
    l->dev = st.st_dev;
    l->ino = st.st_ino;
    l->mtime = l->changed = st.st_mtim;
    return true;
}

timespec ago(timespec t, long ms) {
    t.tv_nsec -= ms * 1'000'000L;
    while (t.tv_nsec < 0) {
        t.tv_nsec += 1'000'000'000L;
        t.tv_sec -= 1;
    }
    return t;
}

}  // namespace

const Entries* list_dir(const std::string& dir) {
    timespec tick;
    clock_gettime(CLOCK_REALTIME_COARSE, &tick);
    auto known = cache.find(dir);
    if (known != cache.end() && known->second.trusted && same_time(known->second.checked, tick) &&
        before(known->second.changed, ago(tick, 100)))
        return &known->second.entries;

    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        cache.erase(dir);
        return nullptr;
    }
    Listing& l = cache[dir];
    if (l.trusted && l.dev == st.st_dev && l.ino == st.st_ino) {
        if (l.added) {
            l.mtime = st.st_mtim;
            l.added = false;
        }
        if (same_time(l.mtime, st.st_mtim)) {
            l.checked = tick;
            return &l.entries;
        }
    }

    // Time stamps come from the coarse clock: a change after this moment
    // shows as a later stamp only if the stamp read now is older still.
    if (!load(dir, st, &l)) {
        cache.erase(dir);
        return nullptr;
    }
    l.trusted = before(st.st_mtim, ago(tick, 20));
    l.checked = tick;
    return &l.entries;
}

Entries::const_iterator pick(const Entries& entries, Entries::const_iterator first, Entries::const_iterator* next) {
    auto found = first;
    auto e = first;
    for (; e != entries.end() && e->upper == first->upper; ++e)
        if (e->name == e->upper) found = e;
    *next = e;
    return found;
}

bool find_name(const std::string& dir, const std::string& name, std::string* found) {
    const Entries* entries = list_dir(dir);
    if (!entries) return false;
    Entry key{upper(name), ""};
    auto it = entries->lower_bound(key);
    if (it == entries->end() || it->upper != key.upper) return false;
    // The exact name first, then the rule for upper-case names.
    for (auto e = it; e != entries->end() && e->upper == key.upper; ++e)
        if (e->name == name) {
            *found = e->name;
            return true;
        }
    Entries::const_iterator next;
    *found = pick(*entries, it, &next)->name;
    return true;
}

void note_created(const std::string& dir, const std::string& name) {
    auto it = cache.find(dir);
    if (it == cache.end()) return;
    Listing& l = it->second;
    if (l.trusted) {
        l.entries.insert({upper(name), name});
        l.added = true;
        return;
    }
    // A listing read too soon after a change is read again now, and then
    // kept: from here on the program's own files change the directory's
    // time stamp every moment, and it adds those itself.
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && load(dir, st, &l))
        l.trusted = true;
    else
        cache.erase(it);
}

}  // namespace dos::posix
