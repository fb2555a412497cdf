// DOS upper-cases only the letters a to z; every other byte stays as it is.
#pragma once

namespace dos {

inline char upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace dos
