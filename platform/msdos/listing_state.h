// What a listing holds on this host while it is written (files.cpp).
#pragma once

#include "config.h"

#include <cstdint>

namespace dos::host {

// The new file in the listing's directory, open as `h` (0, stdin's, when
// there is none), and the name it is to take there.
struct ListingState {
    std::intptr_t h = 0;
    unsigned attributes = 0;   // hidden and system, of the listing it replaces
    char name[MAX_PATHLEN];
    char scratch[MAX_PATHLEN + MAX_NAME];   // the directory, and NGLnnnnn.$$$

    constexpr bool open() const { return h != 0; }
};

}  // namespace dos::host
