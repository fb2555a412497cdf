#include "search.h"

#include "../ascii.h"

#include <cstring>

namespace dos {

namespace {

// Glob matching of mask[0, mlen) against the whole of name: * for any run,
// ? for any one character but a dot; a ? that meets a dot or the end of
// the name matches nothing there, as on DOS and Windows.  After a mismatch
// only the last * is widened, which keeps the work to mask length times
// name length at worst.
bool match(const char* mask, std::size_t mlen, const char* name) {
    std::size_t m = 0, star = static_cast<std::size_t>(-1);
    const char* resume = nullptr;
    while (*name) {
        if (m < mlen && mask[m] == '*') {
            star = m++;
            resume = name;
        } else if (m < mlen && mask[m] == '?' && *name == '.') {
            ++m;
        } else if (m < mlen && (mask[m] == '?' || upcase(mask[m]) == upcase(*name))) {
            ++m;
            ++name;
        } else if (resume) {
            m = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (m < mlen && (mask[m] == '*' || mask[m] == '?')) ++m;
    return m == mlen;
}

}  // namespace

bool wild_match(const char* mask, const char* name) {
    std::size_t mlen = std::strlen(mask);
    if (match(mask, mlen, name)) return true;
    // As on DOS, a name without a dot has an empty extension, which an
    // extension of wildcards alone, or none, matches: NAME matches NAME.*,
    // NAME.?? and NAME., so *.* matches every name and *. those without an
    // extension.
    const char* dot = std::strrchr(mask, '.');
    if (!dot || std::strchr(name, '.') || dot[1 + std::strspn(dot + 1, "*?")] != '\0') return false;
    return match(mask, static_cast<std::size_t>(dot - mask), name);
}

}  // namespace dos
