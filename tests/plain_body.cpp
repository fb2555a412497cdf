#include "plain_body.h"

#include "convert/reader.h"
#include "convert/state.h"

PlainBody plain_body(std::string_view file, std::int64_t count) {
    PlainBody r;
    plain_body(file, count, &r);
    return r;
}

void plain_body(std::string_view file, std::int64_t count, PlainBody* out) {
    PlainBody& r = *out;
    r.listing.clear();
    r.progress.clear();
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
            // "%ld \r"; the count is not negative here.
            char text[24];
            char* d = text + sizeof text;
            *--d = '\r';
            *--d = ' ';
            std::uint64_t u = static_cast<std::uint64_t>(count);
            do *--d = static_cast<char>('0' + u % 10);
            while (u /= 10);
            r.progress.append(d, static_cast<std::size_t>(text + sizeof text - d));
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
    r.progress.append(21, ' ');
    r.progress += '\r';
    r.left = count;
}
