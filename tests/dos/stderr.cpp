// STDERR.COM, for the tests of NGLIST.COM: the DOS shell cannot redirect
// standard error, so this runs a program with its handle 2 on a file, or
// with FILE "-" with its standard output and standard error closed.
//   STDERR [+TICKS] FILE PROGRAM [ARGUMENT...]
// PROGRAM is a full path with its extension; the arguments reach it as they
// were typed, quotes and all.  The status is the program's.  With +TICKS,
// TICKS ticks of the timer (55 ms each) after PROGRAM starts, INT 1Bh is
// raised in it as the BIOS raises it for Ctrl-Break.  A program that leaves
// INT 1Bh or INT 23h other than it found them, so that a later Ctrl-Break
// would run code that is gone, gives status 254 and a message.
#include "platform/msdos/int21.h"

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
// The ticks left before INT 1Bh, none once it was raised; the timer's
// vector as it was, offset and segment.
std::uint16_t break_in;
std::uint16_t timer_was[2];
void on_tick();
}

// INT 1Ch, on every tick of the timer: counts down, raises INT 1Bh once,
// and goes on to whoever had the vector.
asm(R"(
    .section .text.on_tick, "ax", @progbits
    .globl on_tick
on_tick:
    cmpw $0, %cs:break_in
    je 1f
    decw %cs:break_in
    jnz 1f
    int $0x1B
1:
    ljmp *%cs:timer_was
)");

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

// Interrupt vector `n`, segment and offset, from the table at 0000:0000.
std::uint32_t vector(std::uint8_t n) {
    return static_cast<std::uint32_t>(dos::msdos::peek16(0, static_cast<std::uint16_t>(n * 4 + 2))) << 16 |
           dos::msdos::peek16(0, static_cast<std::uint16_t>(n * 4));
}

// Points INT 1Ch at offset:segment (25h).
void set_timer(std::uint16_t at, std::uint16_t seg) {
    asm volatile("pushw %%ds\n\tmovw %2, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(static_cast<std::uint16_t>(0x251C)), "d"(at), "r"(seg)
                 : "memory");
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

// Handle 2 on a new file `name`, or with name "-" handles 1 and 2
// closed; false when the file cannot be made.
bool redirect(const char* name) {
    Regs r;
    if (std::strcmp(name, "-") == 0) {
        for (std::uint16_t h = 1; h <= 2; ++h) {
            r = Regs{};
            r.ax = 0x3E00;
            r.bx = h;
            int21(r);
        }
        return true;
    }
    r.ax = 0x3C00;
    r.dx = offset(name);
    if (int21(r)) return false;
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
    return true;
}

// Gives back the memory past this program's stack (4Ah): the child needs
// what DOS gave this program whole.
void shrink() {
    Regs r;
    r.ax = 0x4A00;
    r.bx = static_cast<std::uint16_t>((offset(__stack_top) + 15u) / 16u);
    int21(r);
}

// The child's command tail: this program's own, past its first `words`
// words, as DOS keeps a tail (its length, the text, a CR).
void take_tail(int words) {
    const auto& psp = dos::msdos::__psp;
    std::size_t at = 0, end = psp.tail_length < sizeof psp.tail ? psp.tail_length : sizeof psp.tail;
    for (int word = 0; word < words; ++word) {
        while (at < end && (psp.tail[at] == ' ' || psp.tail[at] == '\t')) ++at;
        while (at < end && psp.tail[at] != ' ' && psp.tail[at] != '\t') ++at;
    }
    std::size_t n = 0;
    while (at < end && psp.tail[at] != '\r') tail[1 + n++] = psp.tail[at++];
    tail[0] = static_cast<char>(n);
    tail[1 + n] = '\r';
}

// INT 1Bh raised `ticks` ticks from now, by on_tick in the timer's chain.
void arm_break(int ticks, std::uint16_t cs) {
    timer_was[0] = dos::msdos::peek16(0, 0x1C * 4);
    timer_was[1] = dos::msdos::peek16(0, 0x1C * 4 + 2);
    break_in = static_cast<std::uint16_t>(ticks);
    set_timer(offset(reinterpret_cast<const void*>(on_tick)), cs);
}

}  // namespace

int main(int argc, char** argv) {
    int ticks = 0;
    bool timed = argc > 1 && argv[1][0] == '+';
    if (timed) {
        for (const char* d = argv[1] + 1; *d >= '0' && *d <= '9'; ++d) ticks = ticks * 10 + (*d - '0');
        --argc;
        ++argv;
    }
    if (argc < 3 || (timed && ticks < 1)) {
        say("usage: STDERR [+TICKS] FILE PROGRAM [ARGUMENT...]\r\n");
        return 255;
    }
    if (!redirect(argv[1])) {
        say("STDERR: cannot create the file\r\n");
        return 255;
    }
    shrink();
    take_tail(ticks ? 3 : 2);   // past [+TICKS] FILE PROGRAM
    std::uint16_t cs = segment();
    block = {0, offset(tail), cs, offset(fcb[0]), cs, offset(fcb[1]), cs};
    if (ticks) arm_break(ticks, cs);
    const std::uint32_t breaks[] = {vector(0x1B), vector(0x23)};
    int status = run(argv[2]);
    // Before this program's memory can go to another.
    if (ticks) set_timer(timer_was[0], timer_was[1]);
    if (status < 0) {
        say("STDERR: cannot run the program\r\n");
        return 255;
    }
    if (vector(0x1B) != breaks[0] || vector(0x23) != breaks[1]) {
        say("STDERR: the program left INT 1Bh or INT 23h changed\r\n");
        return 254;
    }
    return status;
}
