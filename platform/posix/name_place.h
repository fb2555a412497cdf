// Where this host found a listing's name (host::NameState).
#pragma once

#include "drives.h"

namespace dos::host {

// The DOS path as examine_name() resolved it, for Listing::create() to
// make the listing there without resolving it again.
using NamePlace = posix::Resolved;

}  // namespace dos::host
