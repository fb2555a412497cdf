// Writes a database of about MEGABYTES of realistic text lines, or COUNT
// small ones:
//   mkdb MEGABYTES FILE            lines of ~49 bytes: boxes, indented text
//   mkdb --short MEGABYTES FILE    lines of ~30 bytes with space runs, dropped
//                                  codes and characters from 0x80 up
//   mkdb --prose MEGABYTES FILE    lines of 50 to 90 bytes of words, few space
//                                  runs, hardly a character from 0x80 up
//   mkdb --boxes MEGABYTES FILE    lines of 10 to 20 bytes, 35% of them box
//                                  drawing from 0x80 up, a space run in 10%
//                                  of the lines
//   mkdb --codes MEGABYTES FILE    nothing but space runs, dropped codes and
//                                  line ends
//   mkdb --many COUNT DIR          (DIR/db00001.ng ...)
#include "examples/encoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kWords[] = {"harbour", "tide",  "knot", "rope", "anchor", "mast", "keel", "bow",
                              "stern",   "cleat", "line", "sail", "boom",   "deck", "reef", "gale"};

// Some lines of a database: boxes, indented text, a table.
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

// A page of short lines, as body bytes, in the mix users' databases hold:
// lines of 20 to 40 bytes (30 on average) before their line end, words and
// blanks in which 2.3% of the bytes start a space run of 2 to 20 blanks,
// 2.3% are control codes that the listing drops (half of them the five the
// table keeps below 32: 0x05, 0x10, 0x12, 0x13, 0x16), and 6.6% are
// characters from 0x80 up.
std::string short_page(Random& r) {
    static const unsigned char kKept[] = {0x05, 0x10, 0x12, 0x13, 0x16};
    std::string b;
    const char* w = "";
    bool between = false;
    for (unsigned l = 0; l < 32; ++l) {
        const unsigned len = 20 + r.below(21);
        for (unsigned n = 0; n < len;) {
            const unsigned pick = r.below(1000);
            if (pick < 23 && n + 2 <= len) {
                b.push_back(static_cast<char>(ng::RAW_SPACE_RUN));
                b.push_back(static_cast<char>((2 + r.below(19)) ^ 0x1A));
                n += 2;
                continue;
            }
            unsigned char raw;
            if (pick < 46) {   // a code below 32 that is neither a line end nor a run
                raw = r.below(2) ? kKept[r.below(5)] : static_cast<unsigned char>(1 + r.below(31));
                if (raw == ng::RAW_LINE_END) raw = 0x1B;
            } else if (pick < 112) {
                raw = ng::raw(static_cast<unsigned char>(0x80 + r.below(0x7F)));
            } else {   // words, a blank between them
                if (!*w) {
                    w = between ? " " : kWords[r.below(16)];
                    between = !between;
                }
                raw = ng::raw(static_cast<unsigned char>(*w++));
            }
            b.push_back(static_cast<char>(raw));
            ++n;
        }
        b.push_back(static_cast<char>(ng::RAW_LINE_END));
    }
    return b;
}

// A page of the profile: lines of `shortest` to `longest` bytes of words,
// blanks and, a byte in `high` of 1000, box drawing from 0x80 up; a space
// run of 2 to 20 blanks in `runs` lines of 1000.
std::string text_page(Random& r, unsigned shortest, unsigned longest, unsigned high, unsigned runs) {
    std::string b;
    for (unsigned l = 0; l < 32; ++l) {
        const unsigned len = shortest + r.below(longest - shortest + 1);
        unsigned run_at = r.below(1000) < runs ? r.below(len) : len;
        const char* w = "";
        for (unsigned n = 0; n < len; ++n) {
            if (n == run_at) {
                b.push_back(static_cast<char>(ng::RAW_SPACE_RUN));
                b.push_back(static_cast<char>((2 + r.below(19)) ^ 0x1A));
                continue;
            }
            unsigned char c;
            if (r.below(1000) < high) {
                c = static_cast<unsigned char>(0xB3 + r.below(0xDA - 0xB3 + 1));
            } else {
                if (!*w) w = r.below(3) ? kWords[r.below(16)] : " ";
                c = static_cast<unsigned char>(*w++);
            }
            b.push_back(static_cast<char>(ng::raw(c)));
        }
        b.push_back(static_cast<char>(ng::RAW_LINE_END));
    }
    return b;
}

// A page of nothing but non-characters, a third each, in no order: space
// runs of 2 to 20 blanks, codes that the listing drops and line ends.
std::string codes_page(Random& r) {
    std::string b;
    for (unsigned k = 0; k < 1024; ++k) {
        const unsigned pick = r.below(3);
        if (pick == 0) {
            b.push_back(static_cast<char>(ng::RAW_SPACE_RUN));
            b.push_back(static_cast<char>((2 + r.below(19)) ^ 0x1A));
        } else if (pick == 1) {
            unsigned char raw = static_cast<unsigned char>(1 + r.below(31));
            if (raw == ng::RAW_LINE_END) raw = 0x13;
            b.push_back(static_cast<char>(raw));
        } else {
            b.push_back(static_cast<char>(r.below(2) ? ng::RAW_LINE_END : 0));
        }
    }
    return b;
}

bool write_all(FILE* f, const std::string& s) { return std::fwrite(s.data(), 1, s.size(), f) == s.size(); }

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[1] : "";
    const bool profiled = mode == "--short" || mode == "--prose" || mode == "--boxes" || mode == "--codes";
    if (argc != 3 && mode != "--many" && !profiled) {
        std::fprintf(stderr, "usage: mkdb [--short|--prose|--boxes|--codes] MEGABYTES FILE | mkdb --many COUNT DIR\n");
        return 2;
    }
    const std::string head = ng::header("Benchmark database", {"made by mkdb", "", "", "", ""}, 1, 0, 2);
    if (mode == "--many") {
        long count = std::atol(argv[2]);
        std::string db = head + ng::body(page(1));
        for (long i = 1; i <= count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/db%05ld.ng", i);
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
        std::string b = mode == "--short"   ? short_page(r)
                        : mode == "--prose" ? text_page(r, 50, 90, 2, 30)
                        : mode == "--boxes" ? text_page(r, 10, 20, 350, 100)
                        : mode == "--codes" ? codes_page(r)
                                            : ng::body(page(seed));
        if (!write_all(f, b)) return 1;
        have += static_cast<long long>(b.size());
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
