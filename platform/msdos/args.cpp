#include "../host.h"

namespace dos {

// The command tail is the bytes that were typed, whatever they are.
char* host_argument(char** argv, int index, const char** refused) {
    *refused = nullptr;
    return argv[index];
}

}  // namespace dos
