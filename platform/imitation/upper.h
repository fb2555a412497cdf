// Host names as the DOS view reports them: upper-cased as DOS does it, and
// of the host names that are one DOS name, the one it reaches.
#pragma once

#include "../ascii.h"

#include <string>
#include <string_view>

namespace dos {

inline std::string upper(std::string s) {
    for (char& c : s) c = upcase(c);
    return s;
}

// The one name rule, for every host that imitates DOS: of host names that
// differ only in case, the DOS view reaches the one spelt in upper case,
// else the byte-wise smallest.  A to Z come before a to z, so the name in
// upper case is the byte-wise smallest of all: the smallest wins.
inline bool reached_before(std::string_view a, std::string_view b) { return a < b; }

}  // namespace dos
