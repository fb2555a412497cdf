#include "../host.h"

namespace dos {

// The arguments are the bytes that were passed, whatever they are.
bool host_argument_ok(int, const char*) { return true; }

}  // namespace dos
