// STDERR.COM, for the tests of NGLIST.COM: the DOS shell cannot redirect
// standard error, so this runs a program with its handle 2 on a file, or
// with FILE "-" with its standard output and standard error closed.
//   STDERR FILE PROGRAM [ARGUMENT...]
// PROGRAM is a full path with its extension; the arguments reach it as they
// were typed, quotes and all.  The status is the program's.
#include "platform/dos/int21.h"

#include <cstddef>
#include <cstring>

using dos::msdos::int21;
using dos::msdos::offset;
using dos::msdos::Regs;

extern "C" {
extern char __stack_top[];
// Where the stack is while the child runs, for DOS versions that lose it.
std::uint32_t exec_stack;
std::uint16_t exec_result, exec_failed;
}

namespace {

std::uint16_t segment() {
    std::uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

void say(const char* text) {
    Regs r;
    r.ax = 0x4000;
    r.bx = 2;
    r.cx = static_cast<std::uint16_t>(std::strlen(text));
    r.dx = offset(text);
    int21(r);
}

struct [[gnu::packed]] ExecBlock {
    std::uint16_t environment;   // 0: a copy of this program's
    std::uint16_t tail_offset, tail_segment;
    std::uint16_t fcb1_offset, fcb1_segment;
    std::uint16_t fcb2_offset, fcb2_segment;
};

char tail[128];
char fcb[2][37];
ExecBlock block;

// Runs `program` (4B00h); gives its status (4Dh), or -1 if it did not run.
int run(const char* program) {
    asm volatile(
        "pushal\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movl %%esp, exec_stack\n\t"
        "movw $0x4B00, %%ax\n\t"
        "int $0x21\n\t"
        "sbbw %%bx, %%bx\n\t"
        "cli\n\t"
        "movw %%cs, %%cx\n\t"
        "movw %%cx, %%ss\n\t"
        "movw %%cx, %%ds\n\t"
        "movl exec_stack, %%esp\n\t"
        "sti\n\t"
        "movw %%ax, exec_result\n\t"
        "movw %%bx, exec_failed\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popal\n\t"
        :
        : "d"(offset(program)), "b"(offset(&block))
        : "memory", "cc");
    if (exec_failed) return -1;
    Regs r;
    r.ax = 0x4D00;
    int21(r);
    return r.ax & 0xFF;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        say("usage: STDERR FILE PROGRAM [ARGUMENT...]\r\n");
        return 255;
    }
    Regs r;
    if (std::strcmp(argv[1], "-") == 0) {
        for (std::uint16_t h = 1; h <= 2; ++h) {
            r = Regs{};
            r.ax = 0x3E00;
            r.bx = h;
            int21(r);
        }
    } else {
        r.ax = 0x3C00;
        r.dx = offset(argv[1]);
        if (int21(r)) {
            say("STDERR: cannot create the file\r\n");
            return 255;
        }
        std::uint16_t file = r.ax;
        r = Regs{};
        r.ax = 0x4600;   // handle 2 becomes the file
        r.bx = file;
        r.cx = 2;
        int21(r);
        r = Regs{};
        r.ax = 0x3E00;
        r.bx = file;
        int21(r);
    }

    // The child needs the memory that DOS gave this program whole.
    r = Regs{};
    r.ax = 0x4A00;
    r.bx = static_cast<std::uint16_t>((offset(__stack_top) + 15u) / 16u);
    int21(r);

    // This program's own command tail, past FILE and PROGRAM.
    const auto& psp = dos::msdos::__psp;
    std::size_t at = 0, end = psp.tail_length < sizeof psp.tail ? psp.tail_length : sizeof psp.tail;
    for (int word = 0; word < 2; ++word) {
        while (at < end && (psp.tail[at] == ' ' || psp.tail[at] == '\t')) ++at;
        while (at < end && psp.tail[at] != ' ' && psp.tail[at] != '\t') ++at;
    }
    std::size_t n = 0;
    while (at < end && psp.tail[at] != '\r') tail[1 + n++] = psp.tail[at++];
    tail[0] = static_cast<char>(n);
    tail[1 + n] = '\r';
    std::uint16_t cs = segment();
    block = {0, offset(tail), cs, offset(fcb[0]), cs, offset(fcb[1]), cs};
    int status = run(argv[2]);
    if (status < 0) {
        say("STDERR: cannot run the program\r\n");
        return 255;
    }
    return status;
}
