#include "../host.h"

namespace dos {

// The command tail is the bytes that were typed, whatever they are.
bool host_argument_ok(int, const char*) { return true; }

}  // namespace dos
