// The string routines, for <cstring>.  Copies and fills go by the string
// instructions, which move a byte a cycle or two on a 386.
#include <cstring>

extern "C" {

void* memcpy(void* dst, const void* src, size_t n) {
    void* d = dst;
    // The instruction advances both pointers and counts n down to zero, so all three are in-out
    // operands and dst stays intact for the return; a zero n moves nothing.
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
    auto* d = static_cast<unsigned char*>(dst);
    auto* s = static_cast<const unsigned char*>(src);
    // Copying upwards is sound when dst starts at or below src, or past its end: with src 100 and
    // n 10, dst 110 goes forward, 104 backward. A zero n always leaves here, so n - 1 below cannot
    // wrap.
    if (d <= s || d >= s + n) return memcpy(dst, src, n);
    // Backwards, for a destination inside the source.
    d += n - 1;
    s += n - 1;
    // The direction flag must be clear again afterwards, since memcpy and memset count on moving
    // upwards.
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return dst;
}

void* memset(void* dst, int c, size_t n) {
    void* d = dst;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
    return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
    auto* p = static_cast<const unsigned char*>(a);
    auto* q = static_cast<const unsigned char*>(b);
    for (; n; --n, ++p, ++q)
        if (*p != *q) return *p - *q;
    return 0;
}

void* memchr(const void* s, int c, size_t n) {
    auto* p = static_cast<const unsigned char*>(s);
    for (; n; --n, ++p)
        if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p);
    return nullptr;
}

size_t strlen(const char* s) {
    const char* e = s;
    while (*e) ++e;
    return static_cast<size_t>(e - s);
}

char* strcpy(char* dst, const char* src) { return static_cast<char*>(memcpy(dst, src, strlen(src) + 1)); }

int strcmp(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {}
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int strncmp(const char* a, const char* b, size_t n) {
    for (; n && *a && *a == *b; --n, ++a, ++b) {}
    // With n used up the strings matched that far, and the characters now pointed at lie beyond
    // the limit.
    return n ? static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b) : 0;
}

char* strchr(const char* s, int c) {
    for (;; ++s) {
        // Tested before the end check, so searching for NUL finds the terminator.
        if (*s == static_cast<char>(c)) return const_cast<char*>(s);
        if (!*s) return nullptr;
    }
}

char* strrchr(const char* s, int c) {
    const char* found = nullptr;
    for (;; ++s) {
        if (*s == static_cast<char>(c)) found = s;
        if (!*s) return const_cast<char*>(found);
    }
}

char* strpbrk(const char* s, const char* set) {
    for (; *s; ++s)
        if (strchr(set, *s)) return const_cast<char*>(s);
    return nullptr;
}

}  // extern "C"
