#include "../imitation/search.h"
#include "drives.h"
#include "names.h"

#include <sys/stat.h>

#include <cerrno>

namespace dos {

namespace {

// What the search asks of this host: the names in a directory.  A search
// for one name takes the listing kept (a miss reads it again where it may
// have changed); a search with wildcards reads its directory once for the
// pattern.
class PosixSearch final : public SearchHost {
public:
    unsigned list(const std::string& dir, const char* only, std::vector<Listed>* names, std::string* key,
                  std::string* where, int* err) override {
        // A directory gone from the path the kept listings gave is looked
        // for once more after a fresh read of each step.
        for (bool fresh : {false, true}) {
            unsigned got = list_once(dir, only, fresh, names, key, where, err);
            if (got != PATH_NOT_FOUND || fresh) return got;
        }
        return PATH_NOT_FOUND;
    }

    // Through a link; a look at each of many files would cost as much as
    // converting them, so only what the listing did not tell is looked at.
    void look(const std::string& key, Listed* match) override {
        struct stat st;
        if (stat((with_slash(key) + match->name).c_str(), &st) != 0) return;
        match->size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
        if (S_ISDIR(st.st_mode)) match->attrib = A_SUBDIR;
    }

private:
    unsigned list_once(const std::string& dir, const char* only, bool fresh, std::vector<Listed>* names,
                       std::string* key, std::string* where, int* err) {
        if (!posix::resolve(dir.c_str(), false, &r_, fresh)) {
            *err = r_.error;
            return unlisted(r_.unlisted, where, err);
        }
        *key = r_.host;
        const posix::Entries* entries = posix::list_dir(*key, fresh || !only, err);
        const posix::Entry* e = entries && only ? entries->pick(only) : nullptr;
        if (entries && only && !e && !fresh) {   // a miss reads the directory again if it may have changed
            entries = posix::list_dir_if_changed(*key, err);
            e = entries ? entries->pick(only) : nullptr;
        }
        if (!entries) {
            // Nothing but the upper-case spelling, which the DOS view
            // reaches whatever else is there, can be looked for.
            struct stat st;
            if (only && lstat((with_slash(*key) + only).c_str(), &st) == 0) {
                names->push_back({only, SIZE_UNTOLD, A_NORMAL, false});
                return 0;
            }
            return unlisted(*key, where, err);
        }
        if (e) {
            names->push_back(listed(*e));
        } else if (!only) {
            names->reserve(entries->size());
            entries->each_name([&](const posix::Entry& n) { names->push_back(listed(n)); });
        }
        return 0;
    }

    static Listed listed(const posix::Entry& e) {
        switch (e.kind) {
        case posix::Kind::DIRECTORY: return {e.name, 0, A_SUBDIR, true};
        case posix::Kind::UNKNOWN: return {e.name, SIZE_UNTOLD, A_NORMAL, false};
        default: return {e.name, SIZE_UNTOLD, A_NORMAL, true};
        }
    }
    static std::string with_slash(const std::string& dir) { return dir.back() == '/' ? dir : dir + '/'; }
    // A directory that is there but cannot be read, with `*err` why.
    unsigned unlisted(const std::string& dir, std::string* where, int* err) {
        if (dir.empty() || *err == ENOENT || *err == ENOTDIR) return PATH_NOT_FOUND;
        *where = posix::dos_name(r_.drive, dir);
        return CANNOT_LIST;
    }

    posix::Resolved r_;   // kept, so that its path's room is had once
};

}  // namespace

unsigned _dos_findfirst(const char* pattern, unsigned /*attrib: every entry matches*/, find_t* record,
                        Unlisted* unlisted) {
    // The current directory's path was looked at, if it needed a look, as
    // the pattern was made whole (verpat): once after each conversion.
    static PosixSearch host;
    return search(pattern, record, host, unlisted);
}

}  // namespace dos
