#include "../host.h"

namespace dos {

// The arguments are the bytes that were passed, whatever they are.
char* host_argument(char** argv, int index, const char** refused) {
    *refused = nullptr;
    return argv[index];
}

}  // namespace dos
