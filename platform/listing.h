// A listing while it is written: a new file of its own beside the name it
// is to take, which either takes that name whole (keep) or goes (discard).
// One that is destroyed with neither goes too.  Each host makes the new
// file its own way (listing.cpp in its folder), and keeps in the object
// all it needs for that: the handle, the directory, the names.
#pragma once

#include "config.h"

#if defined(NGLIST_DOS)
#include "msdos/listing_state.h"
#elif defined(_WIN32)
#include "win32/listing_state.h"
#else
#include "posix/listing_state.h"
#endif

#include <cstddef>

// The destructor can be constexpr only where the host's state can be
// destroyed so: DOS's holds no string, and a library older than C++20's
// constexpr std::string (the web build's) has none.  Without it a static
// Listing is made as the program is loaded all the same, its constructor
// being constexpr.
#if (defined(__cpp_lib_constexpr_string) && __cpp_lib_constexpr_string >= 201907L) || defined(NGLIST_DOS)
#define NGLIST_LISTING_DTOR constexpr
#else
#define NGLIST_LISTING_DTOR
#endif

namespace dos {

// What making a listing made of its name.  All but CREATED leave whatever
// has the name untouched: it is the file being read (IS_INPUT), the
// program's standard output or error, a symbolic link, a directory,
// something else that is no regular file, or a file that may not be
// replaced.  FAILED tells why through an error code.
enum class Created { CREATED, IS_INPUT, IS_STDOUT, IS_STDERR, IS_LINK, IS_DIRECTORY, NOT_REGULAR, READ_ONLY, FAILED };

namespace host {

struct NameState;

class Listing {
public:
    Listing() = default;
    // constexpr, so that a static one that holds no listing is made as the
    // program is loaded.
    NGLIST_LISTING_DTOR ~Listing() {
        if (is_open()) discard();
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    // Makes the new file for a listing that is to take the name `path`,
    // whose examine_name() gave `old` (what it replaces, and the attributes
    // the new file carries over from it), and holds it open for writing.
    // A listing held already is discarded first.  FAILED with *err, or a
    // refusal the host finds only now.
    Created create(const char* path, const NameState& old, int* err);
    constexpr bool is_open() const { return state_.open(); }

    // As host::write() and host::write_behind(), into the new file.
    bool write(const char* s, std::size_t n, int* err);
    bool write_behind(const char* s, std::size_t n, int* err);
    // A buffer of WRITE_BUFFER bytes to fill, whose bytes write_behind()
    // takes as they are, without a copy, once the listing's writes go
    // behind: null where they do not (yet).  The same buffer until it is
    // handed over, the next one after; keep() and discard() take it back.
    char* lend();

    // What keep() made of the listing: given its name; not written whole
    // (what went behind failed, or the close did), and removed; or written
    // whole and yet not given its name, and removed.  Either way whatever
    // had the name stays exactly as it was unless the listing took it.
    enum Kept { KEPT, NOT_WRITTEN, NOT_NAMED };
    // Closes the new file, once every byte is out, and gives it the name.
    Kept keep(int* err);
    // Closes and removes the new file, as best it can: what went before is
    // the failure told.  Nothing where no listing is held.
    void discard();

private:
    ListingState state_;
};

}  // namespace host

}  // namespace dos
