#include "plain_body.h"

#include "convert/reader.h"
#include "convert/state.h"

#include <algorithm>
#include <cstring>
#include <vector>

PlainBody plain_body(std::string_view file, std::int64_t count) {
    PlainBody r;
    plain_body(file, count, &r);
    return r;
}

void plain_body(std::string_view file, std::int64_t count, PlainBody* r) {
    // Built in a buffer of room for the most the file could give (255
    // blanks for each space-run code, a line end for each other byte), then
    // copied out.
    static std::vector<char> room;
    std::size_t most = 2 * file.size() + 255 * static_cast<std::size_t>(std::count(file.begin(), file.end(), '\xE5')) + 8;
    if (room.size() < most) room.resize(most);
    char* const listing = room.data();
    char* p = listing;
    r->progress.clear();
    std::size_t at = 0;
    auto read = [&]() -> int { return at < file.size() ? static_cast<unsigned char>(file[at++]) : -1; };
    bool open_line = false;   // something went into the line since its start
    while (count > 0) {
        int b = read();
        if (b < 0) break;   // the file ended before its count: the stage stops
        --count;
        unsigned c = Table[b];
        if (c == LINE_END) {
            *p++ = '\r';
            *p++ = '\n';
            open_line = false;
            // "%ld \r"; the count is not negative here.
            char text[24];
            char* d = text + sizeof text;
            *--d = '\r';
            *--d = ' ';
            std::uint64_t u = static_cast<std::uint64_t>(count);
            do *--d = static_cast<char>('0' + u % 10);
            while (u /= 10);
            r->progress.append(d, static_cast<std::size_t>(text + sizeof text - d));
        } else if (c == SPACE_RUN) {
            int n = read();
            --count;
            if (n >= 0 && (n ^ 0x1A) != 0) {
                std::memset(p, ' ', static_cast<unsigned>(n) ^ 0x1Au);
                p += static_cast<unsigned>(n) ^ 0x1Au;
                open_line = true;
            }
        } else if (c >= 32) {
            *p++ = static_cast<char>(c);
            open_line = true;
        }
    }
    if (open_line) {   // text after the last line end
        *p++ = '\r';
        *p++ = '\n';
    }
    r->listing.assign(listing, static_cast<std::size_t>(p - listing));
    r->progress.append(21, ' ');
    r->progress += '\r';
    r->left = count;
}
