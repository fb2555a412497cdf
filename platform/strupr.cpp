#include "dos.h"

#include "ascii.h"

namespace dos {

// ASCII letters only: no byte of a UTF-8 character is below 0x80, so none
// is ever taken for a letter.
char* strupr(char* text) {
    for (char* p = text; *p; ++p)
        *p = upcase(*p);
    return text;
}

}  // namespace dos
