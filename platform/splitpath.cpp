/*
 * Splits a DOS path into four adjoining pieces, each keeping its own punctuation, so that uncut
 * they join back into the path.
 */
#include "dos.h"

#include <cstring>

namespace dos {

namespace {

// Copies [from, to) into dst of `size` bytes, cut to fit.
void part(char* dst, std::size_t size, const char* from, const char* to) {
    std::size_t n = static_cast<std::size_t>(to - from);
    // `size` must be at least 1, or size - 1 wraps round.
    if (n > size - 1) n = size - 1;
    std::memcpy(dst, from, n);
    dst[n] = '\0';
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    const char* p = path;
    const char* end = path + std::strlen(path);
    if (p[0] && p[1] == ':') p += 2;
    part(drive, MAX_DRIVE, path, p);

    const char* name = p;
    for (const char* s = p; s < end; ++s)
        if (*s == '\\' || *s == '/') name = s + 1;
    part(dir, MAX_DIR, p, name);

    // Searched from `name`, so a directory's dot never counts: \A.B\X.Y.Z gives X.Y and .Z.
    const char* dot = nullptr;
    for (const char* s = name; s < end; ++s)
        if (*s == '.') dot = s;
    if (!dot) dot = end;
    part(fname, MAX_FNAME, name, dot);
    part(ext, MAX_EXT, dot, end);
}

}  // namespace dos
