#include "../ascii.h"
#include "../imitation/upper.h"
#include "../imitation/search.h"
#include "win32.h"

#include <cstring>
#include <map>

namespace dos {

unsigned _dos_findfirst(const char* pattern, unsigned /*attrib: every entry matches*/, find_t* record) {
    record->reserved.reset();
    std::string where;
    const char* mask;
    if (unsigned error = split_pattern(pattern, &where, &mask)) return error;

    win32::Resolved r;
    if (!win32::resolve(where.c_str(), false, &r)) return PATH_NOT_FOUND;
    std::wstring dir = win32::system_path(r);
    if (dir.back() != L'\\') dir += L'\\';

    // Every entry is read and matched here, by the same rules as on the
    // other hosts; the system's own matching differs from DOS in places.
    // A name without wildcards is asked for directly.
    bool exact = !std::strpbrk(mask, "*?");
    std::string asked = mask;
    if (exact && asked.size() > 1 && asked.back() == '.') asked.pop_back();   // NOEXT. names NOEXT
    std::wstring ask = dir + (exact ? win32::widen(asked) : std::wstring(L"*"));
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
        name = upper(std::move(name));
        if (name.size() >= MAX_NAME || !wild_match(mask, name.c_str())) continue;
        std::int64_t size = static_cast<std::int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        unsigned attrib = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? A_SUBDIR : A_NORMAL;
        found.emplace(name, search_state::Match{name, size, attrib});
    } while (FindNextFileW(h, &data));
    FindClose(h);
    std::vector<search_state::Match> matches;
    for (auto& f : found) matches.push_back(std::move(f.second));
    return begin_search(record, std::move(matches));
}

}  // namespace dos
