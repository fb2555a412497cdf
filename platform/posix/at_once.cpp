// behind.h where no thread writes behind the program: nothing is ever
// handed over, so every write is the caller's own, made at once, and there
// is nothing to wait for or to drop.
#include "behind.h"

namespace dos::posix {

int write_behind(Behind&, const char*, std::size_t, bool, int*) { return 0; }

char* lend_behind(Behind&) { return nullptr; }

void give_back_behind(Behind&) {}

int wait_behind(Behind&, bool) { return 0; }

void forget_behind(Behind&) {}

}  // namespace dos::posix
