// Times the body stage alone, in memory, with each scan this build and
// processor have: a database from mkdb (FILE), converted ROUNDS times, the
// best time for each scan in nanoseconds a byte.  What the body writes is
// dropped, so that its buffers stay in the cache as they do when it
// writes to a file.
//   scans FILE [ROUNDS]
#include "convert/reader.h"
#include "convert/state.h"
#include "tests/memory_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scans FILE [ROUNDS]\n");
        return 2;
    }
    std::ifstream f(argv[1], std::ios::binary);
    std::vector<char> db((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (db.empty()) return 1;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    std::vector<char> out(1 << 16);
    const struct {
        Scanner scanner;
        const char* name;
    } scans[] = {{Scanner::BYTE, "byte"}, {Scanner::SSE2, "SSE2"}};
    double best[2] = {1e30, 1e30};
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            if (!use_scanner(scans[k].scanner)) continue;
            MemoryFile in(db.data(), db.size()), o(out.data(), out.size());
            dos::std_output.attach(o.through(), false);
            dos::std_error.attach({&dropping_calls}, false);
            auto t = std::chrono::steady_clock::now();
            DTA.size = static_cast<std::int64_t>(db.size());
            fp.open(in.through(), static_cast<std::int64_t>(db.size()));
            ot.attach({&dropping_calls}, true);
            NGHeader();
            NGBody();
            fp.close();
            bool ok = ot.close() && dos::std_error.close() && dos::std_output.close();
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
            if (!ok) return 1;
            if (s < best[k]) best[k] = s;
        }
    }
    for (int k = 0; k < 2; ++k)
        if (best[k] < 1e30) std::printf("%-5s %.3f ns a byte\n", scans[k].name, best[k] * 1e9 / static_cast<double>(db.size()));
    return 0;
}
