// FNV-1a, 64 bits, a byte at a time: a hash cheap enough to keep up as
// bytes go by (a console stream's first bytes, a directory's names).
#pragma once

#include <cstdint>

namespace dos {

constexpr std::uint64_t FNV_START = 0xcbf29ce484222325u;

constexpr std::uint64_t fnv_step(std::uint64_t h, unsigned char byte) { return (h ^ byte) * 0x100000001b3u; }

}  // namespace dos
