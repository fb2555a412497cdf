// The program's fixed printf formats, written straight from the arguments
// with no buffer between, so that a text of any length goes out whole:
// plain text, %s, %d and %ld, each with an optional '-' (align left) and a
// width, and %%.  Any other conversion is written as it stands.  It serves
// the streams.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstring>

namespace dos {

namespace format_detail {

// Writes the decimal digits of v so that they end at `end`; gives their
// start.
inline char* decimal(long long v, char* end) {
    unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        *--end = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) *--end = '-';
    return end;
}

template <class Put>
void blanks(std::size_t n, Put& put) {
    static const char run[] = "                                ";
    constexpr std::size_t most = sizeof run - 1;
    for (; n > most; n -= most) put(run, most, false);
    put(run, n, false);
}

}  // namespace format_detail

// Hands the text that `f` formats from `args` to put(text, length,
// is_argument) piece by piece, in order; is_argument marks the text of a
// %s.  Each line feed of the format's own text comes as a piece of its
// own, so that a stream in text mode looks for line feeds in arguments
// only.  The format is read once, a byte at a time: the program's formats
// are short, and their pieces shorter still.
template <class Put>
void format_pieces(const char* f, va_list args, Put put) {
    for (;;) {
        const char* c = f;
        // Every byte that ends a piece (NUL, line feed, '%') is below '&'.
        while (static_cast<unsigned char>(*c) > '%' || (*c && *c != '%' && *c != '\n')) ++c;
        if (c != f) put(f, static_cast<std::size_t>(c - f), false);
        if (!*c) return;
        if (*c == '\n') {
            put(c, 1, false);
            f = c + 1;
            continue;
        }
        const char* const pct = c++;
        bool left = *c == '-';
        if (left) ++c;
        std::size_t width = 0;
        for (; *c >= '0' && *c <= '9'; ++c)
            if (width < 1000) width = width * 10 + static_cast<std::size_t>(*c - '0');
        bool is_long = *c == 'l';
        if (is_long) ++c;

        char digits[24];
        const char* text;
        std::size_t n;
        bool argument = false;
        if (*c == 's') {
            text = va_arg(args, const char*);
            n = std::strlen(text);
            argument = true;
        } else if (*c == 'd') {
            char* const end = digits + sizeof digits;
            text = format_detail::decimal(is_long ? va_arg(args, long) : va_arg(args, int), end);
            n = static_cast<std::size_t>(end - text);
        } else if (*c == '%') {
            text = c;
            n = 1;
        } else {   // not one of the program's formats; a line feed stays a piece
            if (*c && *c != '\n') ++c;
            put(pct, static_cast<std::size_t>(c - pct), false);
            f = c;
            continue;
        }
        if (!left && width > n) format_detail::blanks(width - n, put);
        put(text, n, argument);
        if (left && width > n) format_detail::blanks(width - n, put);
        f = c + 1;
    }
}

}  // namespace dos
