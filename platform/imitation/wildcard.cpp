#include "search.h"

#include "../ascii.h"

#include <cstring>

namespace dos {

namespace {

// The bytes of the character at `s`: the names are UTF-8 where they are
// valid UTF-8, and single bytes where they are not.
std::size_t char_length(const char* s) {
    unsigned char c = static_cast<unsigned char>(*s);
    std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
    if (c >= 0xF5) n = 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
    return n;
}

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
        } else if (m < mlen && mask[m] == '?') {
            ++m;
            name += char_length(name);
        } else if (m < mlen && upcase(mask[m]) == upcase(*name)) {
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
