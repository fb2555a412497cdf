// The names in host directories, as the DOS view sees them: upper-cased,
// compared without regard to case, read once and kept until the directory
// changes.
#pragma once

#include <string>
#include <vector>

namespace dos::posix {

struct Entry {
    std::string upper;   // the name as DOS reports it
    std::string name;    // the host's own name
};

// The entries of host directory `dir`, sorted by upper-case name and then by
// host name; without "." and "..", and without names that hold a backslash.
// nullptr when the directory cannot be read.
const std::vector<Entry>* list_dir(const std::string& dir);

// The host name in `dir` that the DOS name `name` maps to: the entry of
// exactly that name, else the byte-wise smallest that matches ignoring case.
bool find_name(const std::string& dir, const std::string& name, std::string* found);

// Tells the cache that the program itself created `name` in `dir`.
void note_created(const std::string& dir, const std::string& name);

std::string upper(std::string s);

}  // namespace dos::posix
