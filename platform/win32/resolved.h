// A DOS path as this host resolves it (win32.h), in a header of its own
// for those who keep one without the system's headers (name_place.h).
#pragma once

#include <string>
#include <vector>

namespace dos::win32 {

struct Resolved {
    int drive = 0;                    // 0 is A:
    std::vector<std::string> steps;   // below the drive's root
    bool exists = true;               // false: the last step is to be created
    int error = 0;                    // errno-style: why it could not be resolved
};

}  // namespace dos::win32
