// Writes a database of about MEGABYTES of realistic text lines, or COUNT
// small ones:
//   mkdb MEGABYTES FILE            lines of ~49 bytes: boxes, indented text
//   mkdb --short MEGABYTES FILE    lines of 25-35 bytes, 1-3% space runs
//   mkdb --many COUNT DIR          (DIR/guide00001.ng ...)
#include "examples/encoder.h"

#include <cstdint>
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

// The same pseudo-random numbers on every host, so every run reads the
// same bytes.
struct Random {
    std::uint64_t s = 0x9E3779B97F4A7C15u;
    unsigned below(unsigned n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<unsigned>((s >> 32) % n);
    }
};

// A page of short lines, as body bytes: each line 25 to 35 bytes before its
// line end, 1 to 3 in every hundred of its bytes (the page chooses the
// rate) starting a space run of 2 to 20 blanks, and now and then a line
// framed in box drawing or holding accented words.
std::string short_page(Random& r) {
    const unsigned percent = 1 + r.below(3);
    std::string b;
    for (unsigned l = 0; l < 32; ++l) {
        const unsigned len = 25 + r.below(11);
        const unsigned kind = r.below(16);
        unsigned n = 0;
        auto put = [&](unsigned char c) {
            b.push_back(static_cast<char>(ng::raw(c)));
            ++n;
        };
        if (kind == 0) put(0xB3);
        while (n < len) {
            if (r.below(100) < percent * 5) {   // a word and a blank: ~5 bytes
                unsigned run = 2 + r.below(19);
                b.push_back(static_cast<char>(ng::RAW_SPACE_RUN));
                b.push_back(static_cast<char>(run ^ 0x1A));
                n += 2;
                continue;
            }
            const char* w = kind == 1 && n > 10 ? "caf\x82 na\x8Bve" : kWords[r.below(16)];
            for (; *w && n < len; ++w) put(static_cast<unsigned char>(*w));
            if (n < len) put(' ');
        }
        if (kind == 0) put(0xB3);
        if (kind == 2)
            for (unsigned i = 0; i < 4; ++i) put(0xC4);
        b.push_back(static_cast<char>(ng::RAW_LINE_END));
    }
    return b;
}

bool write_all(FILE* f, const std::string& s) { return std::fwrite(s.data(), 1, s.size(), f) == s.size(); }

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[1] : "";
    if (argc != 3 && mode != "--many" && mode != "--short") {
        std::fprintf(stderr, "usage: mkdb [--short] MEGABYTES FILE | mkdb --many COUNT DIR\n");
        return 2;
    }
    const std::string head = ng::header("Benchmark guide", {"made by mkdb", "", "", "", ""}, 1, 0, 2);
    if (mode == "--many") {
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
    const char* const size = argv[argc - 2];
    const char* const file = argv[argc - 1];
    long long want = std::atoll(size) * 1000000LL;
    FILE* f = std::fopen(file, "wb");
    if (!f || !write_all(f, head)) return 1;
    long long have = static_cast<long long>(head.size());
    Random r;
    for (unsigned seed = 0; have < want; ++seed) {
        std::string b = mode == "--short" ? short_page(r) : ng::body(page(seed));
        if (!write_all(f, b)) return 1;
        have += static_cast<long long>(b.size());
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
