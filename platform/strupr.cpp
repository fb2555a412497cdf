#include "dos.h"

#include "ascii.h"

namespace dos {

char* strupr(char* text) {
    for (char* p = text; *p; ++p)
        *p = upcase(*p);
    return text;
}

}  // namespace dos
