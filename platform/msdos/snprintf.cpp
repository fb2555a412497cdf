// snprintf and vsnprintf for <cstdio>: the program's fixed formats
// (platform/format.h) into a buffer, never past its end.
#include "../format.h"

#include <cstdio>

extern "C" {

int vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    size_t length = 0;
    dos::format_pieces(format, args, [&](const char* s, size_t n, bool) {
        if (length < size) std::memcpy(buffer + length, s, n < size - length ? n : size - length);
        length += n;
    });
    if (size) buffer[length < size ? length : size - 1] = '\0';
    return static_cast<int>(length);
}

int snprintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

}  // extern "C"
