// Writes a database of about MEGABYTES of realistic text lines, or COUNT
// small ones:
//   mkdb MEGABYTES FILE
//   mkdb --many COUNT DIR      (DIR/guide00001.ng ...)
#include "examples/encoder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kWords[] = {"harbour", "tide",  "knot", "rope", "anchor", "mast", "keel", "bow",
                              "stern",   "cleat", "line", "sail", "boom",   "deck", "reef", "gale"};

// Some lines of a guide: boxes, indented text, a table.
std::string page(unsigned seed) {
    std::string t = "\xC9" + std::string(60, '\xCD') + "\xBB\n";
    t += "\xBA  Section " + std::to_string(seed) + std::string(48, ' ') + "\xBA\n";
    t += "\xC8" + std::string(60, '\xCD') + "\xBC\n\n";
    for (unsigned l = 0; l < 24; ++l) {
        t += std::string(4 * (l % 3), ' ');
        for (unsigned w = 0; w < 9; ++w) {
            t += kWords[(seed * 7 + l * 3 + w) % 16];
            t += w % 4 == 3 ? "    " : " ";
        }
        t += "\n";
    }
    return t + "\n";
}

bool write_all(FILE* f, const std::string& s) { return std::fwrite(s.data(), 1, s.size(), f) == s.size(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::string(argv[1]) == "--many")) {
        std::fprintf(stderr, "usage: mkdb MEGABYTES FILE | mkdb --many COUNT DIR\n");
        return 2;
    }
    const std::string head = ng::header("Benchmark guide", {"made by mkdb", "", "", "", ""}, 1, 0, 2);
    if (argc == 4) {
        long count = std::atol(argv[2]);
        std::string db = head + ng::body(page(1));
        for (long i = 1; i <= count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/guide%05ld.ng", i);
            FILE* f = std::fopen((std::string(argv[3]) + name).c_str(), "wb");
            if (!f || !write_all(f, db) || std::fclose(f) != 0) return 1;
        }
        return 0;
    }
    long long want = std::atoll(argv[1]) * 1000000LL;
    FILE* f = std::fopen(argv[2], "wb");
    if (!f || !write_all(f, head)) return 1;
    long long have = static_cast<long long>(head.size());
    for (unsigned seed = 0; have < want; ++seed) {
        std::string b = ng::body(page(seed));
        if (!write_all(f, b)) return 1;
        have += static_cast<long long>(b.size());
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
