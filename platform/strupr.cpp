#include "dos.h"

#include "ascii.h"
#include "host.h"

namespace dos {

// The second byte of a double-byte character stays as it is: in code page
// 932 the 74 of フ (83 74) is no 't'.
char* strupr(char* text) {
    for (char* p = text; *p; ++p) {
        if (host::lead_byte(static_cast<unsigned char>(*p)) && p[1])
            ++p;
        else
            *p = upcase(*p);
    }
    return text;
}

}  // namespace dos
