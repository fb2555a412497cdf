#include "memory_run.h"

#include "convert/reader.h"
#include "convert/state.h"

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

}  // namespace

void MemoryRun::convert(std::string_view db, std::int64_t lost, std::size_t most) {
    // Most databases give little more than their size: room for that, and
    // for all they could give when that was too little.
    grow(&err_, 8 * db.size() + 65536);
    grow(&listing_, 8 * db.size() + 65536);
    dos::Memory listing{listing_.data(), listing_.size()};
    run(db, lost, most, &listing);
    if (!written_ && listing_.size() < room(db.size())) {
        grow(&err_, room(db.size()));
        grow(&listing_, room(db.size()));
        listing = dos::Memory{listing_.data(), listing_.size()};
        run(db, lost, most, &listing);
    }
    listing_at_ = listing.at;
}

void MemoryRun::make_room(std::size_t n) {
    grow(&err_, room(n));
    grow(&listing_, room(n));
}

bool MemoryRun::convert_to(std::string_view want, std::string_view db, std::int64_t lost, std::size_t most) {
    grow(&err_, room(db.size()));
    // Each write compared with the bytes it should be, the first that is
    // not failing it, and with it the conversion.  memcmp: its range
    // checks are the address sanitizer's, on the conversion's buffer.
    dos::Memory listing{const_cast<char*>(want.data()), want.size()};
    listing.take = [](dos::Memory& m, const char* s, std::size_t n) {
        if (n > m.size - m.at || std::memcmp(m.data + m.at, s, n) != 0) return EIO;
        m.at += n;
        return 0;
    };
    run(db, lost, most, &listing);
    listing_at_ = 0;
    return written_ && listing.at == want.size();
}

void MemoryRun::run(std::string_view db, std::int64_t lost, std::size_t most, dos::Memory* listing) {
    grow(&out_, 4096);
    // Read where it lies, which the reader only reads: an overrun is then
    // one past the caller's bytes, not into room kept from run to run.
    dos::Memory in{const_cast<char*>(db.data()), db.size(), 0, most ? most : 1};
    dos::Memory out{out_.data(), out_.size()}, err{err_.data(), err_.size()};
    dos::std_output.attach(&out, false);
    dos::std_error.attach(&err, false);

    DTA.size = static_cast<std::int64_t>(db.size()) + lost;
    fp.open(&in);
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
