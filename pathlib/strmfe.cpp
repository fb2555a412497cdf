#include "pathlib.h"

#include <cstring>

char* strmfe(char* name, const char* ext) {
    char* dot = std::strrchr(name, '.');
    // A dot with a backslash after it belongs to a directory step ("..\REF").
    if (!dot || std::strchr(dot, '\\')) {
        dot = name + std::strlen(name);
        dot[0] = '.';
        dot[1] = '\0';
    }
    std::strcpy(dot + 1, ext);
    return dot + 1;
}
