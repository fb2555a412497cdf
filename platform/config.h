// What each host chooses for itself: the sizes of paths and buffers, the
// directory search's own state in find_t, and the identity of an open
// file.  MS-DOS has its own (platform/msdos/config.h); the hosts that imitate
// DOS over a file system of their own share theirs.
#pragma once

#ifdef NGLIST_DOS
#include "msdos/config.h"
#else
#include "imitation/config.h"
#endif
