// Files in memory for the streams (platform/through.h), for the tests, the
// fuzz targets and the benchmarks, which convert thousands of databases a
// second.
#pragma once

#include "platform/through.h"

#include <cstddef>
#include <cstdint>

// Bytes in memory standing in for a file: a stream reads them, at most
// `longest_read` bytes a read, or writes into them and fails, as on a
// full disk, past `size`.
struct MemoryFile {
    MemoryFile(char* data, std::size_t size, std::size_t longest_read = SIZE_MAX)
        : data(data), size(size), longest_read(longest_read) {}
    dos::Through through() { return {&calls, reinterpret_cast<std::intptr_t>(this)}; }

    char* data;
    std::size_t size;         // bytes to read, or room to write
    std::size_t at = 0;       // bytes read or written so far
    std::size_t longest_read;

    static const dos::FileCalls calls;
};

// The calls of a file that takes every write and keeps none of it, and
// has nothing to read.
extern const dos::FileCalls dropping_calls;
