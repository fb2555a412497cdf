// The directory search where DOS is imitated over a file system of the
// host's own (platform/posix, platform/win32), written once: the split of
// a pattern, NOEXT., the matching of names, the pick of one host name for
// each DOS name, the sort, and the stepping through the matches.  Each
// host only lists a directory (SearchHost).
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

// One host name in a directory, and what its listing tells of it.
struct Listed {
    std::string name;                  // the host's own spelling
    std::int64_t size = SIZE_UNTOLD;
    unsigned attrib = A_NORMAL;
    // Whether the listing said what it is, and so its size and attributes
    // are right; if not, SearchHost::look fills them in for a match.
    bool kind_known = true;
};

// What a host does for a search.
class SearchHost {
public:
    // Puts into `names` the host names in the directory that `dir` names
    // (a pattern's drive and directory; "" is the current directory).
    // `only`, when given, is the one DOS name wanted (upper case, no
    // wildcards): the host may give just the names that are it.  0, or
    // PATH_NOT_FOUND; or CANNOT_LIST (dos.h) with `*err`, and in `*where` the DOS
    // name of the directory that could not be listed.  `*key` names the
    // directory listed, in the host's own terms, for searched_name().
    virtual unsigned list(const std::string& dir, const char* only, std::vector<Listed>* names, std::string* key,
                          std::string* where, int* err) = 0;
    // Fills in the size and attributes of a match the listing did not tell.
    virtual void look(const std::string& key, Listed* match) = 0;
    // What a name is matched as, given its DOS name (a to z upper-cased):
    // that name itself, unless the host's own names are one name in more
    // cases than DOS knows, as Windows's are for every letter.
    virtual std::string fold(std::string name) { return name; }

protected:
    ~SearchHost() = default;
};

// _dos_findfirst for a host: the matches of `pattern`, each DOS name once
// with the host name the DOS view reaches, sorted.  A directory that cannot
// be listed gives CANNOT_LIST and, in *unlisted where given, which and why.
unsigned search(const char* pattern, find_t* record, SearchHost& host, Unlisted* unlisted);

// The host's own spelling of DOS name `upper`, a match of the last search,
// if it was made in the directory `key` (SearchHost::list); else nullptr.
const std::string* searched_name(const std::string& key, const std::string& upper);

// Splits `pattern` into the directory to search (the drive and directory
// part, possibly empty) and the name mask after it.  Non-zero, a DOS error
// code, when the pattern is too long or names no file.
unsigned split_pattern(const char* pattern, std::string* dir, const char** mask);

// Whether `name` (any case) matches the wildcard `mask`: * is any run of
// characters, ? any one but a dot, or none where it meets a dot or the end
// of the name; a name without a dot also matches a mask that ends in a dot
// and wildcards, so *.* matches every name and *. those without a dot.
bool wild_match(const char* mask, const char* name);

}  // namespace dos
