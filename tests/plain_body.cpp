#include "plain_body.h"

#include "convert/reader.h"
#include "convert/state.h"

PlainBody plain_body(std::string_view file, std::int64_t count) {
    PlainBody r;
    std::size_t at = 0;
    auto read = [&]() -> int { return at < file.size() ? static_cast<unsigned char>(file[at++]) : -1; };
    bool open_line = false;   // something went into the line since its start
    while (count > 0) {
        int b = read();
        if (b < 0) break;   // the file ended before its count: the stage stops
        --count;
        unsigned c = Table[b];
        if (c == LINE_END) {
            r.listing += "\r\n";
            open_line = false;
            r.progress += std::to_string(count) + " \r";
        } else if (c == SPACE_RUN) {
            int n = read();
            --count;
            if (n >= 0 && (n ^ 0x1A) != 0) {
                r.listing.append(static_cast<unsigned>(n) ^ 0x1Au, ' ');
                open_line = true;
            }
        } else if (c >= 32) {
            r.listing += static_cast<char>(c);
            open_line = true;
        }
    }
    if (open_line) r.listing += "\r\n";   // text after the last line end
    r.progress += std::string(21, ' ') + "\r";
    r.left = count;
    return r;
}
