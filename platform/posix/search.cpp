#include "../ascii.h"
#include "../imitation/upper.h"
#include "../imitation/search.h"
#include "drives.h"
#include "names.h"

#include <sys/stat.h>

#include <cstring>

namespace dos {

unsigned _dos_findfirst(const char* pattern, unsigned /*attrib: every entry matches*/, find_t* record) {
    record->reserved.reset();
    std::string where;
    const char* mask;
    if (unsigned error = split_pattern(pattern, &where, &mask)) return error;

    posix::Resolved r;
    if (!posix::resolve(where.c_str(), false, &r)) return PATH_NOT_FOUND;
    std::string dir = posix::host_path(r);
    const posix::Entries* entries = posix::list_dir(dir);
    if (!entries) return PATH_NOT_FOUND;
    if (dir.back() != '/') dir += '/';

    // A name without wildcards is looked up rather than matched against
    // every entry.
    std::vector<search_state::Match> matches;
    bool exact = !std::strpbrk(mask, "*?");
    std::string key = upper(mask);
    if (exact && key.size() > 1 && key.back() == '.') key.pop_back();   // NOEXT. names NOEXT
    auto it = exact ? entries->lower_bound({key, ""}) : entries->begin();
    while (it != entries->end() && (!exact || it->upper == key)) {
        posix::Entries::const_iterator next;
        const posix::Entry& e = *posix::pick(*entries, it, &next);
        if (e.upper.size() < MAX_NAME && wild_match(mask, e.upper.c_str())) {
            // Only what the listing cannot tell is looked at: a look at
            // each of many files would cost as much as converting them.
            search_state::Match m{e.upper, SIZE_UNTOLD, A_NORMAL};
            struct stat st;
            if (e.kind == posix::Kind::DIRECTORY) {
                m.size = 0;
                m.attrib = A_SUBDIR;
            } else if (e.kind == posix::Kind::UNKNOWN && stat((dir + e.name).c_str(), &st) == 0) {
                m.size = st.st_size;
                if (S_ISDIR(st.st_mode)) m.attrib = A_SUBDIR;
            }
            matches.push_back(std::move(m));
        }
        it = next;
    }
    return begin_search(record, std::move(matches));
}

}  // namespace dos
