// The body scan 64 bytes at a time in AVX2's 32-byte vectors, on x86-64.
// This file alone is built for AVX2 (and BMI1 and BMI2, which came with
// it); the body stage calls it only on a processor that has them.
// Everything it defines but the pointer below has internal linkage, so no
// code built here serves any other file (a test checks its object).
#include "scan.h"

#if defined(__x86_64__) && defined(__AVX2__)
extern const BlockScan AVX2_SCAN = {scan_blocks<lanes::Avx2>, lanes::Avx2::BLOCK};
#else
extern const BlockScan AVX2_SCAN = {nullptr, 0};
#endif
