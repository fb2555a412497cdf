// Writes NG databases: the inverse of nglist's reader, for the sample, the
// tests, the benchmarks and the fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ng {

constexpr unsigned char RAW_LINE_END = 0x1A;
constexpr unsigned char RAW_SPACE_RUN = 0xE5;

// The 378-byte header.  Fields are cut to fit and padded with NULs.
std::string header(std::string_view title, const std::array<std::string, 5>& credits, std::int16_t first = 0,
                   std::int16_t second = 0, std::int16_t menus = 0);

// The body bytes for listing text: each '\n' ends a line, a run of three or
// more blanks becomes a space run.  Characters below 32 and 0xFF, which no
// body byte stands for, are left out.
std::string body(std::string_view text);

// The raw byte that stands for character c (32..254).
unsigned char raw(unsigned char c);

}  // namespace ng
