// Host names as the DOS view reports them: upper-cased as DOS does it.
#pragma once

#include "../ascii.h"

#include <string>

namespace dos {

inline std::string upper(std::string s) {
    for (char& c : s) c = upcase(c);
    return s;
}

}  // namespace dos
