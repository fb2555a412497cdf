#include "../ascii.h"
#include "../imitation/upper.h"
#include "../imitation/search.h"
#include "drives.h"
#include "names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace dos {

unsigned _dos_findfirst(const char* pattern, unsigned /*attrib: every entry matches*/, find_t* record) {
    record->reserved.reset();
    std::string where;
    const char* mask;
    if (unsigned error = split_pattern(pattern, &where, &mask)) return error;

    // Kept, so that its path's room is had once.
    static posix::Resolved r;
    if (!posix::resolve(where.c_str(), false, &r)) return PATH_NOT_FOUND;
    std::string& dir = r.host;
    int at;
    const posix::Entries* entries = posix::list_dir(dir, &at);
    if (!entries) return PATH_NOT_FOUND;
    if (dir.back() != '/') dir += '/';
    std::size_t dir_size = dir.size();

    // A match is given its DOS name and what the listing tells of it.  Only
    // what the listing cannot tell is looked at: a look at each of many
    // files would cost as much as converting them.
    using Found = std::pair<const std::string*, const posix::Entry*>;
    static std::vector<Found> found;   // its room kept as well
    found.clear();
    auto take = [&](const std::string& upper, const posix::Entry& e) {
        if (upper.size() < MAX_NAME && wild_match(mask, upper.c_str())) found.emplace_back(&upper, &e);
    };
    // A name without wildcards is looked up rather than matched against
    // every entry.
    std::string key;
    if (!std::strpbrk(mask, "*?")) {
        key = upper(mask);
        if (key.size() > 1 && key.back() == '.') key.pop_back();   // NOEXT. names NOEXT
        if (const posix::Entry* e = entries->pick(key)) take(key, *e);
    } else {
        entries->each(take);
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return *a.first < *b.first; });
    }
    std::vector<search_state::Match> matches;
    matches.reserve(found.size());
    for (const auto& [upper, e] : found) {
        search_state::Match m{*upper, SIZE_UNTOLD, A_NORMAL};
        struct stat st;
        if (e->kind == posix::Kind::DIRECTORY) {
            m.size = 0;
            m.attrib = A_SUBDIR;
        } else if (e->kind == posix::Kind::UNKNOWN) {
            // Within the directory where it is held open, else by its path.
            const char* path = e->name.c_str();
            if (at < 0) {
                dir.resize(dir_size);
                dir += e->name;
                path = dir.c_str();
            }
            if (fstatat(at >= 0 ? at : AT_FDCWD, path, &st, 0) == 0) {
                m.size = st.st_size;
                if (S_ISDIR(st.st_mode)) m.attrib = A_SUBDIR;
            }
        }
        matches.push_back(std::move(m));
    }
    return begin_search(record, std::move(matches));
}

}  // namespace dos
