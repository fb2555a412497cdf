// What a listing holds on this host while it is written (listing.cpp).
#pragma once

#include "behind.h"

#include <string>

namespace dos::host {

// A scratch file of the program's own in the listing's directory, held
// open (its HANDLE, null when there is none), and the name it is to take
// there, and the record of its writes behind.
struct ListingState {
    void* file = nullptr;
    std::wstring scratch, name;
    win32::Behind behind;

    constexpr bool open() const { return file != nullptr; }
};

}  // namespace dos::host
