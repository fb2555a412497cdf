// The body scan 64 bytes at a time in SSE2's 16-byte vectors, on x86-64.
#include "scan.h"

#if (defined(__x86_64__) || defined(__wasm_simd128__)) && defined(__SSE2__)
extern const BlockScan SSE2_SCAN = {scan_blocks<lanes::Sse2>, lanes::Sse2::BLOCK};
#else
extern const BlockScan SSE2_SCAN = {nullptr, 0};
#endif
