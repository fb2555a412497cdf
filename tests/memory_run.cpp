#include "memory_run.h"

#include "convert/reader.h"
#include "convert/state.h"
#include "memory_file.h"

#include <cerrno>
#include <cstring>

namespace {

// Room for all that `n` bytes of database can give: the header's report,
// and from the body at most 255 blanks for every two bytes (and a line's
// progress text for every one).
std::size_t room(std::size_t n) { return 128 * n + 4096; }

void grow(std::vector<char>* v, std::size_t n) {
    if (v->size() < n) v->resize(n);   // only ever larger: no clearing each run
}

// A listing known beforehand: each write is compared with the bytes it
// should be, the first that is not failing it, and with it the
// conversion.  memcmp: its range checks are the address sanitizer's, on
// the conversion's buffer.
struct Comparing {
    std::string_view want;
    std::size_t at = 0;

    dos::Through through() { return {&calls, reinterpret_cast<std::intptr_t>(this)}; }
    static bool compare(std::intptr_t h, const char* s, std::size_t n, int* err) {
        Comparing& c = *reinterpret_cast<Comparing*>(h);
        if (n > c.want.size() - c.at || std::memcmp(c.want.data() + c.at, s, n) != 0) {
            *err = EIO;
            return false;
        }
        c.at += n;
        return true;
    }
    static const dos::FileCalls calls;
};
const dos::FileCalls Comparing::calls = {
    [](std::intptr_t, void*, std::size_t, int*) { return 0L; }, compare, compare, compare,
    [](std::intptr_t, dos::FileInfo*) { return false; }, [](std::intptr_t) { return 0; }};

}  // namespace

void MemoryRun::convert(std::string_view db, std::int64_t lost, std::size_t most) {
    // Most databases give little more than their size: room for that, and
    // for all they could give when that was too little.
    grow(&err_, 8 * db.size() + 65536);
    grow(&listing_, 8 * db.size() + 65536);
    MemoryFile listing(listing_.data(), listing_.size());
    run(db, lost, most, listing.through());
    if (!written_ && listing_.size() < room(db.size())) {
        grow(&err_, room(db.size()));
        grow(&listing_, room(db.size()));
        listing = MemoryFile(listing_.data(), listing_.size());
        run(db, lost, most, listing.through());
    }
    listing_at_ = listing.at;
}

void MemoryRun::make_room(std::size_t n) {
    grow(&err_, room(n));
    grow(&listing_, room(n));
}

bool MemoryRun::convert_to(std::string_view want, std::string_view db, std::int64_t lost, std::size_t most) {
    grow(&err_, room(db.size()));
    Comparing listing{want};
    run(db, lost, most, listing.through());
    listing_at_ = 0;
    return written_ && listing.at == want.size();
}

void MemoryRun::run(std::string_view db, std::int64_t lost, std::size_t most, dos::Through listing) {
    grow(&out_, 4096);
    // Read where it lies, which the reader only reads: an overrun is then
    // one past the caller's bytes, not into room kept from run to run.
    MemoryFile in(const_cast<char*>(db.data()), db.size(), most ? most : 1);
    MemoryFile out(out_.data(), out_.size()), err(err_.data(), err_.size());
    dos::std_output.attach(out.through(), false);
    dos::std_error.attach(err.through(), false);

    DTA.size = static_cast<std::int64_t>(db.size()) + lost;
    fp.open(in.through(), static_cast<std::int64_t>(db.size()));
    ot.attach(listing, true);
    NGHeader();
    NGBody();
    fp.close();
    written_ = ot.close();
    written_ &= dos::std_output.close() && dos::std_error.close();
    out_at_ = out.at;
    err_at_ = err.at;
    left_ = DTA.size;
}
