// Prints, for each argument main receives, 1 if it is as it was typed and
// 0 if not: the start-up code's arguments against the system's command line.
#include "platform/host.h"

#include <cstdio>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) std::printf("%s%d", i > 1 ? " " : "", dos::host_argument_ok(i, argv[i]) ? 1 : 0);
    std::printf("\n");
    return 0;
}
