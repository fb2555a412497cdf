// DOS upper-cases only the letters a to z; every other byte stays as it is.
// These serve every host's side of the layer.
#pragma once

namespace dos {

inline char upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Both separate the steps of a DOS path.
inline bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace dos
