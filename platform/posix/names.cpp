#include "names.h"

#include "../imitation/scratch.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

namespace dos::posix {

namespace {

// A directory's time stamps, which any change to its names moves on.
struct Stamps {
    timespec modified{}, changed{};
    bool operator==(const Stamps& o) const {
        return modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

Stamps stamps_of(const struct stat& st) { return {st.st_mtim, st.st_ctim}; }

// Whether a change made after `now` is sure to give the directory stamps
// other than `s`: they are older than the file system's steps of time (2 s
// where they hold no fraction of a second, as on FAT; else a clock tick or
// a hundredth of a second) and the gap between its clock and this one.
bool settled(const Stamps& s, const timespec& now) {
    const timespec& last = s.changed.tv_sec > s.modified.tv_sec ||
                                   (s.changed.tv_sec == s.modified.tv_sec && s.changed.tv_nsec > s.modified.tv_nsec)
                               ? s.changed
                               : s.modified;
    const long long ms = (static_cast<long long>(now.tv_sec) - last.tv_sec) * 1000 + (now.tv_nsec - last.tv_nsec) / 1000000;
    return ms > (last.tv_nsec == 0 ? 2100 : 100);
}

// A directory's listing, and what its stamps were when it was read.
struct Kept {
    Entries entries;
    Stamps stamps;
    bool settled = false;   // a later change shows in the stamps
};

// By host path: a directory reached by another path has a listing of its
// own, and a directory put in place of another is read when the listing
// kept proves wrong.
std::unordered_map<std::string, Kept> kept;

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

// The names in host directory `dir`, into `out`: false, with `*err`, when
// it cannot be read to its end.
bool read_dir(const std::string& dir, Kept* out, int* err) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    DIR* d = opendir(dir.c_str());
    if (!d) {
        *err = errno;
        return false;
    }
    // The stamps before the names: a change while they are read moves them on.
    struct stat st;
    out->settled = fstat(dirfd(d), &st) == 0;
    out->stamps = out->settled ? stamps_of(st) : Stamps{};
    out->settled = out->settled && settled(out->stamps, now);
    Entries& names = out->entries;
    names.clear();
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (!e) break;
        if (!is_scratch(e->d_name)) names.add(e->d_name, kind_of(*e));
    }
    *err = errno;
    closedir(d);
    return *err == 0;
}

}  // namespace

const Entries* list_dir(const std::string& dir, bool fresh, int* err) {
    auto known = kept.find(dir);
    if (known != kept.end() && !fresh) return &known->second.entries;
    Kept read;
    if (!read_dir(dir, &read, err)) {
        if (known != kept.end()) kept.erase(known);
        return nullptr;
    }
    if (known == kept.end()) known = kept.emplace(dir, Kept()).first;
    known->second = std::move(read);
    return &known->second.entries;
}

const Entries* list_dir_if_changed(const std::string& dir, int* err) {
    auto known = kept.find(dir);
    struct stat st;
    bool same = known != kept.end() && known->second.settled && ::stat(dir.c_str(), &st) == 0 &&
                stamps_of(st) == known->second.stamps;
    return same ? &known->second.entries : list_dir(dir, true, err);
}

void note_created(const std::string& dir, std::string_view name) {
    auto known = kept.find(dir);
    if (known != kept.end()) known->second.entries.add(name, Kind::REGULAR);   // the program makes only files
}

const std::string& scratch_prefix() {
    static const std::string prefix = ".nglist-" + std::to_string(getpid()) + "-";
    return prefix;
}

}  // namespace dos::posix
