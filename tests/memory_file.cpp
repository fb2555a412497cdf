#include "memory_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

template <class T>
T& at(std::intptr_t h) {
    return *reinterpret_cast<T*>(h);
}

long memory_read(std::intptr_t h, void* dst, std::size_t n, int*) {
    MemoryFile& m = at<MemoryFile>(h);
    std::size_t k = std::min({m.size - m.at, m.longest_read, n});
    if (k) std::memcpy(dst, m.data + m.at, k);
    m.at += k;
    return static_cast<long>(k);
}

bool memory_write(std::intptr_t h, const char* s, std::size_t n, int* err) {
    MemoryFile& m = at<MemoryFile>(h);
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

long failing_read(std::intptr_t h, void* dst, std::size_t n, int* err) {
    FailingReads& f = at<FailingReads>(h);
    if (f.done >= f.good) {
        *err = f.code;
        return -1;
    }
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, f.good - f.done));
    long got = f.inner.calls->read(f.inner.handle, dst, n, err);
    if (got > 0) f.done += static_cast<std::uint64_t>(got);
    return got;
}

bool failing_write(std::intptr_t h, const char* s, std::size_t n, int* err) {
    FailingReads& f = at<FailingReads>(h);
    return f.inner.calls->write(f.inner.handle, s, n, err);
}
bool failing_write_behind(std::intptr_t h, const char* s, std::size_t n, int* err) {
    FailingReads& f = at<FailingReads>(h);
    return f.inner.calls->write_behind(f.inner.handle, s, n, err);
}
bool failing_write_text(std::intptr_t h, const char* s, std::size_t n, int* err) {
    FailingReads& f = at<FailingReads>(h);
    return f.inner.calls->write_text(f.inner.handle, s, n, err);
}
bool failing_identify(std::intptr_t h, dos::FileInfo* info) {
    FailingReads& f = at<FailingReads>(h);
    return f.inner.calls->identify(f.inner.handle, info);
}
int failing_close(std::intptr_t h) {
    FailingReads& f = at<FailingReads>(h);
    return f.inner.calls->close(f.inner.handle);
}

long nothing_read(std::intptr_t, void*, std::size_t, int*) { return 0; }
bool dropped(std::intptr_t, const char*, std::size_t, int*) { return true; }

}  // namespace

const dos::FileCalls MemoryFile::calls = {memory_read, memory_write, memory_write, memory_write, untold, closed};
const dos::FileCalls FailingReads::calls = {failing_read,       failing_write,    failing_write_behind,
                                            failing_write_text, failing_identify, failing_close};
const dos::FileCalls dropping_calls = {nothing_read, dropped, dropped, dropped, untold, closed};
