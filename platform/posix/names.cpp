#include "names.h"

#include "../ascii.h"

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
    std::vector<Entry> entries;
};

std::unordered_map<std::string, Listing> cache;

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool by_name(const Entry& a, const Entry& b) {
    return a.upper != b.upper ? a.upper < b.upper : a.name < b.name;
}

bool read_dir(const std::string& dir, std::vector<Entry>* out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    out->clear();
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name.find('\\') != std::string::npos) continue;
        out->push_back({upper(name), std::move(name)});
    }
    closedir(d);
    std::sort(out->begin(), out->end(), by_name);
    return true;
}

}  // namespace

std::string upper(std::string s) {
    for (char& c : s) c = upcase(c);
    return s;
}

const std::vector<Entry>* list_dir(const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        cache.erase(dir);
        return nullptr;
    }
    Listing& l = cache[dir];
    if (l.trusted && l.dev == st.st_dev && l.ino == st.st_ino && same_time(l.mtime, st.st_mtim))
        return &l.entries;

    // Time stamps come from the coarse clock: a change after this moment
    // shows as a later stamp only if the stamp read now is older still.
    timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    now.tv_nsec -= 20 * 1000 * 1000;
    if (now.tv_nsec < 0) {
        now.tv_nsec += 1000 * 1000 * 1000;
        now.tv_sec -= 1;
    }
    if (!read_dir(dir, &l.entries)) {
        cache.erase(dir);
        return nullptr;
    }
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.mtime = st.st_mtim;
    l.trusted = before(st.st_mtim, now);
    return &l.entries;
}

bool find_name(const std::string& dir, const std::string& name, std::string* found) {
    const std::vector<Entry>* entries = list_dir(dir);
    if (!entries) return false;
    Entry key{upper(name), ""};
    auto it = std::lower_bound(entries->begin(), entries->end(), key, by_name);
    if (it == entries->end() || it->upper != key.upper) return false;
    *found = it->name;
    for (auto e = it; e != entries->end() && e->upper == key.upper; ++e)
        if (e->name == name) *found = e->name;
    return true;
}

void note_created(const std::string& dir, const std::string& name) {
    auto it = cache.find(dir);
    if (it == cache.end()) return;
    Listing& l = it->second;
    struct stat st;
    if (!l.trusted || stat(dir.c_str(), &st) != 0) {
        cache.erase(it);
        return;
    }
    Entry e{upper(name), name};
    auto pos = std::lower_bound(l.entries.begin(), l.entries.end(), e, by_name);
    if (pos == l.entries.end() || pos->name != name) l.entries.insert(pos, e);
    l.mtime = st.st_mtim;
}

}  // namespace dos::posix
