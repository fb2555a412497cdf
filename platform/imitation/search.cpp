#include "search.h"

#include "../ascii.h"

#include <cstring>

namespace dos {

unsigned split_pattern(const char* pattern, std::string* dir, const char** mask) {
    std::size_t len = std::strlen(pattern);
    if (len >= MAX_PATHLEN) return PATH_NOT_FOUND;
    std::size_t cut = pattern[0] && pattern[1] == ':' ? 2 : 0;
    for (std::size_t i = cut; i < len; ++i)
        if (is_separator(pattern[i])) cut = i + 1;
    if (cut == len) return NO_MORE_FILES;
    dir->assign(pattern, cut);
    *mask = pattern + cut;
    return 0;
}

unsigned begin_search(find_t* record, std::vector<search_state::Match> matches) {
    record->reserved.reset();
    if (matches.empty()) return NO_MORE_FILES;
    auto state = std::make_shared<search_state>();
    state->matches = std::move(matches);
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
