/*
 * Each call turns its handle back into a FailingReads and passes the work to the inner file's own
 * calls; only reads are counted and cut off.
 */
#include "failing_reads.h"

#include <algorithm>

namespace {

// The handle is the object's address, so the object must stay in place while a stream uses it.
FailingReads& at(std::intptr_t h) { return *reinterpret_cast<FailingReads*>(h); }

long failing_read(std::intptr_t h, void* dst, std::size_t n, int* err) {
    FailingReads& f = at(h);
    if (f.done >= f.good) {
        *err = f.code;
        return -1;
    }
    // A read across the limit comes back short: with good 10, done 8 and n 4 it asks for 2, and
    // the next read fails.
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, f.good - f.done));
    long got = f.inner.calls->read(f.inner.handle, dst, n, err);
    // An inner error of -1, cast to unsigned, would corrupt the count.
    if (got > 0) f.done += static_cast<std::uint64_t>(got);
    return got;
}

bool failing_write(std::intptr_t h, const char* s, std::size_t n, int* err) {
    FailingReads& f = at(h);
    return f.inner.calls->write(f.inner.handle, s, n, err);
}
bool failing_write_behind(std::intptr_t h, const char* s, std::size_t n, int* err) {
    FailingReads& f = at(h);
    return f.inner.calls->write_behind(f.inner.handle, s, n, err);
}
bool failing_write_text(std::intptr_t h, const char* s, std::size_t n, int* err) {
    FailingReads& f = at(h);
    return f.inner.calls->write_text(f.inner.handle, s, n, err);
}
bool failing_identify(std::intptr_t h, dos::FileInfo* info) {
    FailingReads& f = at(h);
    return f.inner.calls->identify(f.inner.handle, info);
}
int failing_close(std::intptr_t h) {
    FailingReads& f = at(h);
    return f.inner.calls->close(f.inner.handle);
}

}  // namespace

// Filled by position, so the order must follow the members of FileCalls.
const dos::FileCalls FailingReads::calls = {failing_read,       failing_write,    failing_write_behind,
                                            failing_write_text, failing_identify, failing_close};
