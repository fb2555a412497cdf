// Whether the program was handed its command-line arguments as they were
// typed.  A host that passes them through a narrower character set than
// its file names (Windows' ANSI code page) changes a name it cannot carry:
// into question marks, which the search would take for wildcards, or into
// a look-alike ("Ωmega" as "Omega") that names another file.
#pragma once

namespace dos {

// Whether `arg`, argv[index] as main received it, is exactly the argument
// that was typed.
bool host_argument_ok(int index, const char* arg);

}  // namespace dos
