#include "reader.h"
#include "state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Whether part of the current line has gone out already.
bool spilled;

// Writes the text built so far; a line longer than Output goes out in
// pieces, so memory stays the same however long it is.
char* spill(char* p) {
    ot.write(Output, static_cast<std::size_t>(p - Output));
    spilled = true;
    return Output;
}

void show_progress() {
    dos::std_error.put_number(DTA.size);
    dos::std_error.write(" \r", 2);
}

}  // namespace

void NGBody() {
    char* p = Output;
    char* const end = Output + sizeof Output;
    spilled = false;

    while (DTA.size > 0 && !ot.error()) {
        std::size_t avail;
        const unsigned char* s = fp.window(&avail);
        if (avail == 0) break;   // the file ended early, or a read failed

        // Ordinary characters go straight from the input buffer to the line.
        std::size_t n = std::min(avail, static_cast<std::size_t>(end - p));
        if (static_cast<std::uint64_t>(DTA.size) < n) n = static_cast<std::size_t>(DTA.size);
        std::size_t i = 0;
        unsigned c = 0;
        for (; i < n; ++i) {
            c = Table[s[i]];
            if (c < 32) break;
            p[i] = static_cast<char>(c);
        }
        p += i;
        if (i == n) {
            fp.skip(i);
            DTA.size -= static_cast<std::int64_t>(i);
            if (p == end) p = spill(p);
            continue;
        }
        fp.skip(i + 1);
        DTA.size -= static_cast<std::int64_t>(i) + 1;

        if (c == LINE_END) {
            spill(p);
            ot.write("\n", 1);
            p = Output;
            spilled = false;
            show_progress();
        } else if (c == SPACE_RUN) {
            // The count is the next byte as stored, XOR 0x1A; it is read
            // even past the size, and 0 at the end of the file.
            int b = fp.getc();
            DTA.size -= 1;
            std::size_t blanks = b < 0 ? 0 : static_cast<unsigned>(b) ^ 0x1A;
            if (static_cast<std::size_t>(end - p) < blanks) p = spill(p);
            std::memset(p, ' ', blanks);
            p += blanks;
        }
    }

    // Text after the last line end is a line as well.
    if ((p != Output || spilled) && !ot.error()) {
        spill(p);
        ot.write("\n", 1);
    }
    dos::std_error.print("%-20s \r", " ");
}
