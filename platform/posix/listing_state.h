// What a listing holds on this host while it is written (listing.cpp).
#pragma once

#include "behind.h"

#include <string>

namespace dos::host {

// The new file of the program's own in the listing's directory, and the
// name it is to take there.  The directory is held open (the current
// directory, or the one listing.cpp keeps) while the listing is written,
// so that the listing lands in it even should it be renamed meanwhile.
// The file has no name while it is written where the file system allows
// (`unnamed`), so that a run killed outright leaves nothing behind; else
// it is written under a scratch name.
struct ListingState {
    int fd = -1;
    int dir = -1;
    // How `dir` is held: by the drive, as its current directory; as the
    // directory kept from one listing to the next; or by this listing alone.
    enum { DRIVE, KEPT, OWN } dir_use = DRIVE;
    bool unnamed = false;
    bool replaces = false;   // a file had the name when it was examined
    std::string scratch, name, host_dir;
    posix::Behind behind;   // its writes behind

    constexpr bool open() const { return fd >= 0; }
};

}  // namespace dos::host
