// What the streams read and write through: a handle and the calls that
// take it.  The host's own files (host_files) are one set of calls, with
// the host's handles; the tests, fuzz targets and benchmarks bring others,
// whose handle leads to their own state: bytes in memory, or faults put in
// front of another file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

struct FileInfo;

struct FileCalls {
    // Reads up to n bytes: the count (0 at the end), or -1 with *err set.
    long (*read)(std::intptr_t h, void* dst, std::size_t n, int* err);
    // Writes all n bytes, or false with *err set.  One of no bytes waits
    // for what went behind.
    bool (*write)(std::intptr_t h, const char* s, std::size_t n, int* err);
    // As write(), for a stream that writes again before it closes: the
    // calls may take a copy and write it while the program goes on, its
    // failure then told by a later write or by close().
    bool (*write_behind)(std::intptr_t h, const char* s, std::size_t n, int* err);
    // As write(), to a terminal: text whose names are shown as the system
    // spells them.
    bool (*write_text)(std::intptr_t h, const char* s, std::size_t n, int* err);
    // What the file is now, its size as the file system has it; false
    // where that cannot be told.
    bool (*identify)(std::intptr_t h, FileInfo* info);
    // Closes, once what was written behind is out: 0 or an error code.
    int (*close)(std::intptr_t h);
};

// The host's files (host.h).
extern const FileCalls host_files;

struct Through {
    const FileCalls* calls = nullptr;
    std::intptr_t handle = 0;
};

}  // namespace dos
