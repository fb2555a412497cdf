// Where this host found a listing's name (host::NameState).
#pragma once

#include "resolved.h"

namespace dos::host {

// The DOS path as examine_name() resolved it, for Listing::create() to
// make the listing there without resolving it again.
struct NamePlace {
    win32::Resolved r;
    bool free = false;   // a probe found the name free
};

}  // namespace dos::host
