// The body stage read plainly, one byte at a time, as its algorithm is
// written: what the tests and the differential fuzz target hold every
// scan of the body to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PlainBody {
    std::string listing;    // the lines, each ended by CR LF
    std::string progress;   // each line's "%ld \r", then the clearing text
    std::int64_t left;      // the count at the end
};

// `file` holds the file's bytes from the body's first on; `count` is the
// remaining count when the body starts.
PlainBody plain_body(std::string_view file, std::int64_t count);

// The same reading into room kept from one read to the next, for the fuzz
// targets, which read thousands of bodies a second: the views hold until
// the next read.
class PlainReading {
public:
    void read(std::string_view file, std::int64_t count);

    std::string_view listing() const { return {listing_.data(), listing_at_}; }
    std::string_view progress() const { return {progress_.data(), progress_at_}; }
    std::int64_t left() const { return left_; }

private:
    std::vector<char> listing_, progress_;
    std::size_t listing_at_ = 0, progress_at_ = 0;
    std::int64_t left_ = 0;
};

// Whether a and b hold the same bytes.  A loop of its own rather than
// memcmp, which the address sanitizer checks byte range by byte range on
// every call: a listing is compared three times a run.
bool same_bytes(std::string_view a, std::string_view b);
