/*
 * Gives streams two call tables: one works over a MemoryFile, whose address is the handle and
 * whose `at` moves with reads and writes alike; the other ignores its handle.
 */
#include "memory_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

MemoryFile& at(std::intptr_t h) { return *reinterpret_cast<MemoryFile*>(h); }

long memory_read(std::intptr_t h, void* dst, std::size_t n, int*) {
    MemoryFile& m = at(h);
    // With 3 bytes left and longest_read 2, asking for 5 gets 2, then 1, then 0.
    std::size_t k = std::min({m.size - m.at, m.longest_read, n});
    // memcpy must not be given a null pointer, even for 0 bytes.
    if (k) std::memcpy(dst, m.data + m.at, k);
    m.at += k;
    return static_cast<long>(k);
}

bool memory_write(std::intptr_t h, const char* s, std::size_t n, int* err) {
    MemoryFile& m = at(h);
    // Nothing is stored in part; the subtraction cannot wrap, as both calls keep `at` within size.
    if (n > m.size - m.at) {
        *err = ENOSPC;
        return false;
    }
    if (n) std::memcpy(m.data + m.at, s, n);
    m.at += n;
    return true;
}

bool untold(std::intptr_t, dos::FileInfo*) { return false; }
int closed(std::intptr_t) { return 0; }

long nothing_read(std::intptr_t, void*, std::size_t, int*) { return 0; }
bool dropped(std::intptr_t, const char*, std::size_t, int*) { return true; }

}  // namespace

const dos::FileCalls MemoryFile::calls = {memory_read, memory_write, memory_write, memory_write, untold, closed};
const dos::FileCalls dropping_calls = {nothing_read, dropped, dropped, dropped, untold, closed};
