// The directory search where DOS is imitated over a file system of the
// host's own (platform/posix, platform/win32): the search record's state,
// the split of a pattern, the matching of names, and the stepping through
// the matches.
#pragma once

#include "../dos.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dos {

struct search_state {
    struct Match {
        std::string name;   // upper case, shorter than MAX_NAME
        std::int64_t size;
        unsigned attrib;
    };
    std::vector<Match> matches;   // sorted by name
    std::size_t next = 0;
};

constexpr unsigned PATH_NOT_FOUND = 3;
constexpr unsigned NO_MORE_FILES = 18;

// Splits `pattern` into the directory to search (the drive and directory
// part, possibly empty) and the name mask after it.  Non-zero, a DOS error
// code, when the pattern is too long or names no file.
unsigned split_pattern(const char* pattern, std::string* dir, const char** mask);

// Whether `name` (any case) matches the wildcard `mask`: * is any run of
// characters, ? any one but a dot, or none where it meets a dot or the end
// of the name; a name without a dot also matches a mask that ends in a dot
// and wildcards, so *.* matches every name and *. those without a dot.
bool wild_match(const char* mask, const char* name);

// Keeps the matches in the record and gives the first as _dos_findnext does.
unsigned begin_search(find_t* record, std::vector<search_state::Match> matches);

}  // namespace dos
