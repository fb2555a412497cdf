#include "memory_run.h"

#include "convert/reader.h"
#include "convert/state.h"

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
    run(db, lost, most);
    if (!written_ && listing_.size() < room(db.size())) {
        grow(&err_, room(db.size()));
        grow(&listing_, room(db.size()));
        run(db, lost, most);
    }
}

void MemoryRun::run(std::string_view db, std::int64_t lost, std::size_t most) {
    grow(&out_, 4096);
    // Read where it lies, which the reader only reads: an overrun is then
    // one past the caller's bytes, not into room kept from run to run.
    dos::Memory in{const_cast<char*>(db.data()), db.size(), 0, most ? most : 1};
    dos::Memory out{out_.data(), out_.size()}, err{err_.data(), err_.size()},
        listing{listing_.data(), listing_.size()};
    dos::std_output.attach(&out, false);
    dos::std_error.attach(&err, false);

    DTA.size = static_cast<std::int64_t>(db.size()) + lost;
    fp.open(&in);
    ot.attach(&listing, true);
    NGHeader();
    NGBody();
    fp.close();
    written_ = ot.close();
    written_ &= dos::std_output.close() && dos::std_error.close();
    out_at_ = out.at;
    err_at_ = err.at;
    listing_at_ = listing.at;
    left_ = DTA.size;
}
