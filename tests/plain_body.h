// The body stage read plainly, one byte at a time, as its algorithm is
// written: what the tests and the differential fuzz target hold every
// scan of the body to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct PlainBody {
    std::string listing;    // the lines, each ended by CR LF
    std::string progress;   // each line's "%ld \r", then the clearing text
    std::int64_t left;      // the count at the end
};

// `file` holds the file's bytes from the body's first on; `count` is the
// remaining count when the body starts.  The second form reuses *r's room.
PlainBody plain_body(std::string_view file, std::int64_t count);
void plain_body(std::string_view file, std::int64_t count, PlainBody* r);
