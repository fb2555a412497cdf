#include "search.h"

#include "../ascii.h"
#include "upper.h"

#include <algorithm>
#include <cstring>

namespace dos {

namespace {

// The last search's directory and the host names of its matches, by DOS name.
struct Searched {
    std::string key;
    std::vector<std::pair<std::string, std::string>> names;   // sorted by DOS name
} searched;

// Names the DOS view cannot show: a backslash or slash would read as a
// step of a path, and could lead a listing out of its directory.
bool shown(const std::string& name) {
    return name != "." && name != ".." && name.find_first_of("\\/") == std::string::npos;
}

unsigned begin_search(find_t* record, std::vector<search_state::Match> matches) {
    if (matches.empty()) return NO_MORE_FILES;
    auto state = std::make_shared<search_state>();
    state->matches = std::move(matches);
    record->reserved = std::move(state);
    return _dos_findnext(record);
}

}  // namespace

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

unsigned search(const char* pattern, find_t* record, SearchHost& host, Unlisted* unlisted) {
    record->reserved.reset();
    searched = {};
    std::string dir;
    const char* mask;
    if (unsigned error = split_pattern(pattern, &dir, &mask)) return error;
    // A name without wildcards is the one DOS name wanted; NOEXT. names
    // NOEXT, but T.NG. is a name that ends in a dot, the only one it matches.
    std::string only;
    if (!std::strpbrk(mask, "*?")) {
        only = upper(mask);
        if (only.size() > 1 && only.find('.') == only.size() - 1) only.pop_back();
    }

    std::vector<Listed> names;
    std::string key, where;
    int err = 0;
    unsigned error = host.list(dir, only.empty() ? nullptr : only.c_str(), &names, &key, &where, &err);
    if (error == CANNOT_LIST && unlisted) {
        std::size_t n = std::min(where.size(), sizeof unlisted->where - 1);
        std::memcpy(unlisted->where, where.data(), n);
        unlisted->where[n] = '\0';
        unlisted->err = err;
    }
    if (error) return error;

    // Each match under its DOS name; of the host names of one DOS name, the
    // one the DOS view reaches.
    std::vector<std::pair<std::string, Listed*>> found;
    const std::string folded_mask = host.fold(upper(mask));
    for (Listed& l : names) {
        if (!shown(l.name)) continue;
        std::string name = upper(l.name);
        if (name.size() < MAX_NAME && wild_match(folded_mask.c_str(), host.fold(name).c_str()))
            found.emplace_back(std::move(name), &l);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : reached_before(a.second->name, b.second->name);
    });
    found.erase(std::unique(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                found.end());

    std::vector<search_state::Match> matches;
    matches.reserve(found.size());
    searched.key = key;
    searched.names.reserve(found.size());
    for (auto& [name, l] : found) {
        if (!l->kind_known) host.look(key, l);
        matches.push_back({name, l->size, l->attrib});
        searched.names.emplace_back(std::move(name), std::move(l->name));
    }
    return begin_search(record, std::move(matches));
}

const std::string* searched_name(const std::string& key, const std::string& name) {
    if (key != searched.key) return nullptr;
    auto at = std::lower_bound(searched.names.begin(), searched.names.end(), name,
                               [](const auto& entry, const std::string& n) { return entry.first < n; });
    return at != searched.names.end() && at->first == name ? &at->second : nullptr;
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
