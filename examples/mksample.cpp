// Writes the sample database: mksample FILE
#include "examples/encoder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mksample FILE\n");
        return 2;
    }
    // The empty third credit holds its place, so that the notice and the edition stay the fourth
    // and fifth lines.
    std::string db = ng::header("Tide Tables and Knots",
                                {"Compiled for the Lantern Bay sailing club",
                                 "by M. Corrigan and the Tuesday night crew",
                                 "",
                                 "Free to copy; keep this notice.",
                                 "Edition 3, spring"},
                                2, 0, 4);
    // Box-drawing characters of code page 437.
    const std::string top = "\xC9" + std::string(38, '\xCD') + "\xBB";
    // Each border is 1 + 38 + 1 = 40 characters, matching the title row: two bars round 6 blanks,
    // 26 characters of text and 6 blanks.
    const std::string bottom = "\xC8" + std::string(38, '\xCD') + "\xBC";
    // The four-blank indents and the gaps in the tide table are long enough to become space runs;
    // the single blanks between words are not.
    db += ng::body(top + "\n"
                   "\xBA      Knots every deckhand knows      \xBA\n" +
                   bottom + "\n"
                   "\n"
                   "Bowline\n"
                   "    A fixed loop at the end of a line.\n"
                   "    Rabbit out of the hole, round the tree,\n"
                   "    and back down the hole again.\n"
                   "\n"
                   "Clove hitch\n"
                   "    Quick to tie round a post or a rail;\n"
                   "    it slips under a load that turns.\n"
                   "\n"
                   "Tides at the harbour mouth\n"
                   "    High water      06:12     18:40\n"
                   "    Low water       12:25     --:--\n"
                   "\n"
                   "End of sample.\n");
    FILE* f = std::fopen(argv[1], "wb");
    // The close is checked too, because buffered bytes may reach the disk only then and a full
    // disk show up there.
    if (!f || std::fwrite(db.data(), 1, db.size(), f) != db.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
