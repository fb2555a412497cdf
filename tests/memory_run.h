// The database reader run as the driver runs it over one file, with the
// database, the listing and the console in memory: for the reader's tests
// and fuzz targets, which convert thousands of databases a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dos {
struct Through;
}

class MemoryRun {
public:
    // Converts `db`, counting from db.size() + lost (a file that shrank
    // or grew after it was found), each read taking at most `most` bytes.
    void convert(std::string_view db, std::int64_t lost = 0, std::size_t most = SIZE_MAX);
    // Converts as convert() does, but compares the listing with `want` as
    // it is written, keeping none of it: true if it is `want`, byte for
    // byte, and no write failed.  listing() is then empty.
    bool convert_to(std::string_view want, std::string_view db, std::int64_t lost = 0,
                    std::size_t most = SIZE_MAX);

    // Room from now on for all that a database of n bytes can give, so
    // that none is converted a second time for want of it: for the fuzz
    // targets, whose coverage must come from the input alone.
    void make_room(std::size_t n);

    std::string_view out() const { return {out_.data(), out_at_}; }
    std::string_view err() const { return {err_.data(), err_at_}; }
    std::string_view listing() const { return {listing_.data(), listing_at_}; }
    std::int64_t left() const { return left_; }      // DTA.size at the end
    bool written() const { return written_; }        // no write failed

private:
    void run(std::string_view db, std::int64_t lost, std::size_t most, dos::Through listing);

    std::vector<char> out_, err_, listing_;
    std::size_t out_at_ = 0, err_at_ = 0, listing_at_ = 0;
    std::int64_t left_ = 0;
    bool written_ = false;
};
