// behind.h where no thread writes behind the program: nothing is ever
// handed over, so every write is the caller's own, made at once, and there
// is nothing to wait for.
#include "behind.h"

namespace dos::posix {

int write_behind(int, const char*, std::size_t, bool, int*) { return 0; }

int wait_behind(int, bool, bool) { return 0; }

}  // namespace dos::posix
