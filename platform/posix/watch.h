// The kernel's reports of changes to the names in host directories, so that
// a directory read once can be kept for as long as nothing changes it.
// Where the kernel cannot report every change (hosts without such reports,
// file systems that other machines change too), there is no watch.
#pragma once

namespace dos::posix {

// A watch on the directory open as descriptor `dir`: a number, the same
// for the same directory while it is watched; -1 when its changes cannot be
// reported in full.  Reports cover the changes made from then on.
int watch(int dir);

struct Change {
    enum Kind {
        CREATED,   // `name` was created in the directory, or moved into it
        CHANGED,   // any other change to its names (`name`, where one is told), or to the directory itself
        ENDED,     // the watch is gone (the directory was removed); its number is free
        LOST,      // reports were lost: any watched directory may have changed
        MOUNTED,   // a file system was mounted or unmounted: any path may lead elsewhere
    };
    Kind kind;
    int watch;          // not for LOST
    const char* name;   // for CREATED; for CHANGED where the change is to one name
};

// Hands each change reported since the last call to `apply`, in the order
// they happened.  Every change completed before the call is among them.
void read_changes(void (*apply)(const Change&));

// Whether changes to the mounts are reported (as MOUNTED): without that, a
// path can come to lead elsewhere unseen, however its directories are
// watched.
bool mounts_reported();

}  // namespace dos::posix
