#include "../ascii.h"
#include "../dos.h"
#include "host.h"

#include <cstring>
#include <map>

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

    win32::Resolved r;
    if (!win32::resolve(std::string(pattern, cut).c_str(), false, &r)) return PATH_NOT_FOUND;
    std::wstring dir = win32::system_path(r);
    if (dir.back() != L'\\') dir += L'\\';

    // Every entry is read and matched here, by the same rules as on the
    // other hosts; the system's own matching differs from DOS in places.
    // A name without wildcards is asked for directly.
    bool exact = !std::strpbrk(mask, "*?");
    std::wstring ask = dir + (exact ? win32::widen(mask) : std::wstring(L"*"));
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(ask.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_PATH_NOT_FOUND ? PATH_NOT_FOUND : NO_MORE_FILES;

    std::map<std::string, search_state::Match> found;   // sorted by name, each once
    do {
        std::string name;
        // Wine shows a host name holding a backslash as it is; it would read
        // as two steps, and could lead a listing out of the directory.
        if (!win32::narrow(data.cFileName, &name) || name == "." || name == ".." ||
            name.find_first_of("\\/") != std::string::npos)
            continue;
        for (char& c : name) c = upcase(c);
        if (name.size() >= MAX_NAME || !wild_match(mask, name.c_str())) continue;
        std::int64_t size = static_cast<std::int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        unsigned attrib = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? A_SUBDIR : A_NORMAL;
        found.emplace(name, search_state::Match{name, size, attrib});
    } while (FindNextFileW(h, &data));
    FindClose(h);
    if (found.empty()) return NO_MORE_FILES;

    auto state = std::make_shared<search_state>();
    for (auto& f : found) state->matches.push_back(std::move(f.second));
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
