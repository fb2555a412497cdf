#include "search.h"

#include "../ascii.h"

#include <cstring>

namespace dos {

namespace {

// Glob matching of mask[0, mlen) against the whole of name: * for any run,
// ? for any one character.  After a mismatch only the last * is widened,
// which keeps the work to mask length times name length at worst.
bool match(const char* mask, std::size_t mlen, const char* name) {
    std::size_t m = 0, star = static_cast<std::size_t>(-1);
    const char* resume = nullptr;
    while (*name) {
        if (m < mlen && mask[m] == '*') {
            star = m++;
            resume = name;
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
    while (m < mlen && mask[m] == '*') ++m;
    return m == mlen;
}

}  // namespace

bool wild_match(const char* mask, const char* name) {
    std::size_t mlen = std::strlen(mask);
    if (match(mask, mlen, name)) return true;
    // As on DOS, NAME.* also matches NAME, and *.* every name.
    return mlen >= 2 && mask[mlen - 2] == '.' && mask[mlen - 1] == '*' &&
           !std::strchr(name, '.') && match(mask, mlen - 2, name);
}

}  // namespace dos
