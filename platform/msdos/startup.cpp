// The start of NGLIST.COM.  DOS loads the file at offset 0x100 of a segment
// that begins with the program segment prefix, points CS, DS, ES and SS at
// that segment, and jumps to the first byte: _start, which the linker
// script (nglist.ld) puts there.
#include "../dos.h"
#include "int21.h"

#include <cstddef>
#include <cstring>

// In a freestanding program main is a function like any other.
int main(int argc, char** argv);

extern "C" {
// From the linker script: the constructors of static objects.
extern void (*__init_array_start[])(), (*__init_array_end[])();
[[noreturn]] void nglist_start();
}

// Before anything else, in instructions that an 8086 runs too: a 386 or
// later, whose FLAGS bits 12 to 14 a program can change (they stay set on
// an 8086, clear on a 286 in real mode); enough memory for the data and
// the stack (DOS gives a .COM file less than 64 KiB when there is no
// more); DOS 3.3 or later (30h: the major version in AL, the minor in AH;
// DOS 1 gives 0), for the calls the program makes.  Then the stack in its
// place, the zero-filled data zeroed, and main's arguments.
asm(R"(
    .section .text.start, "ax", @progbits
    .globl _start
_start:
    cld
    pushfw
    popw %ax
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je 2f
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    testw $0x7000, %ax
    jz 2f
    movb $0x30, %ah
    int $0x21
    xchgb %al, %ah
    movw $no_dos, %dx
    movw $no_dos_end - no_dos, %cx
    cmpw $0x031E, %ax
    jb 3f
    movw 2, %ax
    movw %cs, %dx
    subw %dx, %ax
    cmpw $0x1000, %ax
    jae 1f
    shlw $4, %ax
    cmpw $__stack_top, %ax
    jae 1f
    movw $no_memory, %dx
    movw $no_memory_end - no_memory, %cx
    jmp 3f
2:
    movw $no_386, %dx
    movw $no_386_end - no_386, %cx
3:
    movw $2, %bx
    movb $0x40, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21
    int $0x20   # DOS 1, which has no 4Ch
1:
    movl $__stack_top, %esp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    calll nglist_start

    .section .rodata
no_memory:
    .ascii "nglist: not enough memory\r\n"
no_memory_end:
no_386:
    .ascii "nglist: needs a 386 or later\r\n"
no_386_end:
no_dos:
    .ascii "nglist: needs DOS 3.3 or later\r\n"
no_dos_end:
)");

void (*dos::msdos::restore_vectors)() = nullptr;

namespace {

using dos::msdos::__psp;

// The command tail is copied before anything can overwrite it (it shares
// the PSP with the default disk transfer area), and split in place.  DOS
// passes at most 126 characters of it.  A longer line is marked by a
// length of 127 where the shell sets CMDLINE, or not at all (DOSBox's
// shell gives its first 126 characters, byte for byte as it gives a line
// of 126): a tail that fills the 126 may have lost its end, and patterns
// cut short would name other files.  Such a line comes whole from the environment's CMDLINE where the
// shell sets it (4DOS, FreeDOS, ...), up to the size of `line`, provided
// that CMDLINE is this call's: the program's name, then the tail.
constexpr std::size_t FULL_TAIL = 126;
char line[512];
char program[dos::MAX_PATHLEN];
char* argv[sizeof line / 2 + 2];

bool blank(char c) { return c == ' ' || c == '\t'; }

// Splits the tail into arguments as DOS C start-up code does: blanks and
// tabs separate them, and double quotes, which are dropped, group blanks
// into one.
int split(char* s, char** out) {
    int n = 0;
    for (;;) {
        while (blank(*s)) ++s;
        if (!*s) return n;
        out[n++] = s;
        char* to = s;
        bool quoted = false;
        for (; *s && (quoted || !blank(*s)); ++s)
            if (*s == '"')
                quoted = !quoted;
            else
                *to++ = *s;
        bool more = *s != '\0';
        *to = '\0';
        if (!more) return n;
        ++s;
    }
}

// Copies the environment's string at `at` into `to`, of `size` bytes:
// false, and `to` empty, when it does not fit.
bool copy_string(std::uint16_t env, std::uint16_t at, char* to, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (!(to[i] = static_cast<char>(dos::msdos::peek(env, static_cast<std::uint16_t>(at + i))))) return true;
    to[0] = '\0';
    return false;
}

// The program's own path, which DOS 3 and later put after the environment's
// strings and a word count (empty when it is not there), and where the
// value of CMDLINE begins (0 when there is none).
std::uint16_t read_environment() {
    std::uint16_t env = __psp.environment, cmdline = 0;
    if (!env) return 0;
    // The strings, each ended by a NUL, and an empty one after the last.
    std::uint16_t at = 0;
    while (dos::msdos::peek(env, at)) {
        static const char name[] = "CMDLINE=";
        std::uint16_t i = 0;
        while (name[i] && dos::msdos::peek(env, static_cast<std::uint16_t>(at + i)) == name[i]) ++i;
        if (!name[i]) cmdline = static_cast<std::uint16_t>(at + i);
        while (dos::msdos::peek(env, at))
            if (++at >= 0x7FFF) return 0;
        ++at;
    }
    if (dos::msdos::peek16(env, static_cast<std::uint16_t>(at + 1)) >= 1)
        copy_string(env, static_cast<std::uint16_t>(at + 3), program, sizeof program);
    return cmdline;
}

// Whether CMDLINE, in `line`, is this call's: its first word names this
// program (the same name, whatever the case, directory and extension), and
// the rest begins with the `n` characters of the tail that DOS passed.
bool is_this_line(std::size_t n) {
    char* typed = line;
    while (blank(*typed)) ++typed;
    char* rest = typed;
    while (*rest && !blank(*rest)) ++rest;
    char drive[dos::MAX_DRIVE], dir[dos::MAX_DIR], ext[dos::MAX_EXT], name[dos::MAX_FNAME], own[dos::MAX_FNAME];
    char end = *rest;
    *rest = '\0';
    dos::_splitpath(typed, drive, dir, name, ext);
    *rest = end;
    dos::_splitpath(program, drive, dir, own, ext);
    return own[0] && std::strcmp(dos::strupr(name), dos::strupr(own)) == 0 &&
           std::strlen(rest) >= n && std::memcmp(rest, __psp.tail, n) == 0;
}

[[noreturn]] void refuse_cut_line() {
    static const char text[] = "nglist: the command line may be longer than the 126 characters DOS passes\r\n";
    dos::msdos::Regs r;
    r.ax = 0x4000;
    r.bx = 2;
    r.cx = sizeof text - 1;
    r.dx = dos::msdos::offset(text);
    dos::msdos::int21(r);
    dos::msdos::terminate(1);
}

}  // namespace

void nglist_start() {
    std::size_t n = 0;
    for (; n < __psp.tail_length && n < sizeof __psp.tail && __psp.tail[n] != '\r'; ++n) line[n] = __psp.tail[n];
    std::uint16_t cmdline = read_environment();
    // A full tail: the line is CMDLINE's, whose first word is the program.
    char** args = argv + 1;
    if (__psp.tail_length >= FULL_TAIL) {
        if (!cmdline || !copy_string(__psp.environment, cmdline, line, sizeof line) || !is_this_line(n))
            refuse_cut_line();
        args = argv;
    }
    int argc = static_cast<int>(args - argv) + split(line, args);
    for (auto* init = __init_array_start; init != __init_array_end; ++init) (*init)();
    argv[0] = program;
    argv[argc] = nullptr;
    dos::msdos::terminate(static_cast<unsigned>(main(argc, argv)));
}
