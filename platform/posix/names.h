// The names in host directories, as the DOS view sees them: upper-cased,
// compared without regard to case.  A directory whose changes the kernel
// reports is read once and kept until something changes it; any other is
// read for each lookup.
#pragma once

#include <set>
#include <string>

namespace dos::posix {

// What an entry is, as reading the directory told: UNKNOWN (the host
// did not say, or it is a symbolic link) must be asked of the file itself.
enum class Kind : unsigned char { UNKNOWN, REGULAR, DIRECTORY, OTHER };

struct Entry {
    std::string upper;   // the name as DOS reports it
    std::string name;    // the host's own name
    Kind kind = Kind::UNKNOWN;
};

// By upper-case name, then by host name.
struct EntryOrder {
    bool operator()(const Entry& a, const Entry& b) const {
        return a.upper != b.upper ? a.upper < b.upper : a.name < b.name;
    }
};
using Entries = std::set<Entry, EntryOrder>;

// The entries of host directory `dir`; without "." and "..", and without
// names that hold a backslash.  nullptr when the directory cannot be read.
// Valid until the next lookup (list_dir, find_name).
const Entries* list_dir(const std::string& dir);

// Of the entries from `first` on that share its upper-case name, the one a
// DOS path of that name maps to: the exact upper-case name, else the first.
// `*next` receives the first entry of the next name.
Entries::const_iterator pick(const Entries& entries, Entries::const_iterator first, Entries::const_iterator* next);

// The host name in `dir` that the DOS name `name` maps to: the entry of
// exactly that name, else the byte-wise smallest that matches ignoring case.
// `*kind`, if given, receives what the entry is.
bool find_name(const std::string& dir, const std::string& name, std::string* found, Kind* kind = nullptr);

// Tells the cache that the program itself has just created a file `name`,
// before any other lookup: the listing of the directory that the kernel
// reports it in then takes the name in rather than being read again.
void note_created(const std::string& name);

}  // namespace dos::posix
