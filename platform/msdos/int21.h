// The DOS services, INT 21h, and the few other things of the machine that
// the DOS host reaches: another segment's memory and the program's end.
// Everything the program has lies in one segment, which DS, ES and SS all
// name; its pointers are offsets in it.
#pragma once

#include <cstdint>

namespace dos::msdos {

struct Regs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Calls INT 21h with `r` and leaves in `r` what DOS gives back.  True when
// DOS reports a failure (the carry flag), with the DOS error code in r.ax.
inline bool int21(Regs& r) {
    // The carry goes to memory: the six registers are all taken.
    bool failed;
    asm volatile("int $0x21\n\tsetc %0"
                 : "=m"(failed), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
                 :
                 : "memory", "cc");
    return failed;
}

// The device information word of an open handle (IOCTL 4400h), 0 when it
// is not open: IS_DEVICE for a character device, which may also be the
// console's input or output.
constexpr std::uint16_t IS_DEVICE = 0x80;
constexpr std::uint16_t CONSOLE = 0x03;
inline std::uint16_t device_info(std::uint16_t handle) {
    Regs r;
    r.ax = 0x4400;
    r.bx = handle;
    return int21(r) ? 0 : r.dx;
}

// A pointer as DOS takes it in DX, SI or DI: its offset in the segment.
inline std::uint16_t offset(const void* p) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

// A byte and a word of another segment.
inline std::uint8_t peek(std::uint16_t segment, std::uint16_t at) {
    std::uint8_t b;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(b) : "r"(segment), "b"(at));
    return b;
}
inline std::uint16_t peek16(std::uint16_t segment, std::uint16_t at) {
    return static_cast<std::uint16_t>(peek(segment, at) | peek(segment, static_cast<std::uint16_t>(at + 1)) << 8);
}

// Set while the program has taken interrupt vectors that DOS does not
// give back itself: run by terminate() first, it gives them back.
extern void (*restore_vectors)();

// Ends the program with `status` (4Ch); open files are closed by DOS.
[[noreturn]] inline void terminate(unsigned status) {
    if (restore_vectors) restore_vectors();
    asm volatile("int $0x21" : : "a"(static_cast<std::uint16_t>(0x4C00 | (status & 0xFF))));
    __builtin_unreachable();
}

// The program segment prefix, at offset 0 of the segment.
struct Psp {
    std::uint8_t int20[2];
    std::uint16_t memory_end;   // the first segment past the program's memory
    std::uint8_t unused1[0x2C - 4];
    std::uint16_t environment;  // segment of the environment
    std::uint8_t unused2[0x34 - 0x2E];
    std::uint16_t handles_offset, handles_segment;   // the job file table
    std::uint8_t unused3[0x80 - 0x38];
    std::uint8_t tail_length;   // the command tail, ended by a carriage return
    char tail[127];
};
static_assert(sizeof(Psp) == 256, "the program segment prefix is 256 bytes");
extern "C" const Psp __psp;

// DOS error codes that the host meets by name.
constexpr int FILE_NOT_FOUND = 2;
constexpr int PATH_NOT_FOUND = 3;
constexpr int ACCESS_DENIED = 5;
constexpr int INVALID_HANDLE = 6;

}  // namespace dos::msdos
