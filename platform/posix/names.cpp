#include "names.h"

#include "../imitation/scratch.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

namespace dos::posix {

namespace {

// By host path: a directory reached by another path has a listing of its
// own, and a directory put in place of another is read when the listing
// kept proves wrong.
std::unordered_map<std::string, Entries> kept;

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
bool read_dir(const std::string& dir, Entries* out, int* err) {
    DIR* d = opendir(dir.c_str());
    if (!d) {
        *err = errno;
        return false;
    }
    out->clear();
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (!e) break;
        if (!is_scratch(e->d_name)) out->add(e->d_name, kind_of(*e));
    }
    *err = errno;
    closedir(d);
    return *err == 0;
}

}  // namespace

const Entries* list_dir(const std::string& dir, bool fresh, int* err) {
    auto known = kept.find(dir);
    if (known != kept.end() && !fresh) return &known->second;
    Entries entries;
    if (!read_dir(dir, &entries, err)) {
        if (known != kept.end()) kept.erase(known);
        return nullptr;
    }
    if (known == kept.end()) known = kept.emplace(dir, Entries()).first;
    known->second = std::move(entries);
    return &known->second;
}

void note_created(const std::string& dir, std::string_view name) {
    auto known = kept.find(dir);
    if (known != kept.end()) known->second.add(name, Kind::REGULAR);   // the program makes only files
}

const std::string& scratch_prefix() {
    static const std::string prefix = ".nglist-" + std::to_string(getpid()) + "-";
    return prefix;
}

}  // namespace dos::posix
