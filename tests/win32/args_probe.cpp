// Prints each argument as the program takes it, one a line: its text, or
// "refused: " and why.
#include "platform/dos.h"

#include <cstdio>

int main(int, char** argv) {
    const char* refused;
    for (int i = 1; char* arg = dos::host_argument(argv, i, &refused); ++i)
        std::printf("%s%s\n", refused ? "refused: " : "", refused ? refused : arg);
    return 0;
}
