#include "../dos.h"
#include "drives.h"
#include "names.h"

#include <sys/stat.h>

#include <cstring>

namespace dos {

struct search_state {
    struct Match {
        std::string name;
        std::int64_t size;
        unsigned attrib;
    };
    std::vector<Match> matches;
    std::size_t next = 0;
};

namespace {

constexpr unsigned NO_MORE_FILES = 18;
constexpr unsigned PATH_NOT_FOUND = 3;

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

unsigned _dos_findfirst(const char* pattern, unsigned /*attrib: every entry matches*/, find_t* record) {
    record->reserved.reset();
    std::size_t len = std::strlen(pattern);
    if (len >= MAX_PATHLEN) return PATH_NOT_FOUND;
    std::size_t cut = pattern[0] && pattern[1] == ':' ? 2 : 0;
    for (std::size_t i = cut; i < len; ++i)
        if (is_separator(pattern[i])) cut = i + 1;
    const char* mask = pattern + cut;
    if (!*mask) return NO_MORE_FILES;

    posix::Resolved r;
    if (!posix::resolve(std::string(pattern, cut).c_str(), false, &r)) return PATH_NOT_FOUND;
    std::string dir = posix::host_path(r);
    const posix::Entries* entries = posix::list_dir(dir);
    if (!entries) return PATH_NOT_FOUND;
    if (dir.back() != '/') dir += '/';

    // A name without wildcards is looked up rather than matched against
    // every entry.
    auto state = std::make_shared<search_state>();
    bool exact = !std::strpbrk(mask, "*?");
    std::string key = posix::upper(mask);
    auto it = exact ? entries->lower_bound({key, ""}) : entries->begin();
    while (it != entries->end() && (!exact || it->upper == key)) {
        posix::Entries::const_iterator next;
        const posix::Entry& e = *posix::pick(*entries, it, &next);
        if (e.upper.size() < MAX_NAME && wild_match(mask, e.upper.c_str())) {
            struct stat st;
            search_state::Match m{e.upper, 0, A_NORMAL};
            if (stat((dir + e.name).c_str(), &st) == 0) {
                m.size = st.st_size;
                if (S_ISDIR(st.st_mode)) m.attrib = A_SUBDIR;
            }
            state->matches.push_back(std::move(m));
        }
        it = next;
    }
    if (state->matches.empty()) return NO_MORE_FILES;
    record->reserved = std::move(state);
    return _dos_findnext(record);
}

unsigned _dos_findnext(find_t* record) {
    search_state* s = record->reserved.get();
    if (!s || s->next >= s->matches.size()) {
        record->reserved.reset();
        return NO_MORE_FILES;
    }
    const search_state::Match& m = s->matches[s->next++];
    std::memcpy(record->name, m.name.c_str(), m.name.size() + 1);
    record->size = m.size;
    record->attrib = m.attrib;
    return 0;
}

}  // namespace dos
