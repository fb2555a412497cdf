// Fuzzes the path routines: verpat on any pattern against a real drive
// (which must leave every drive as it was), strmfe, _splitpath and the
// wildcard matcher.
#include "pathlib/pathlib.h"
#include "platform/imitation/search.h"
#include "platform/test_drives.h"
#include "tests/drive_state.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void fail(const char* why) {
    std::fprintf(stderr, "invariant broken: %s\n", why);
    std::abort();
}

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    // In memory where there is such a place: the files are rewritten each run.
    char shm[] = "/dev/shm/nglist-fuzz-XXXXXX", tmp[] = "/tmp/nglist-fuzz-XXXXXX";
    char* tmpl = mkdtemp(shm) ? shm : mkdtemp(tmp);
    if (!tmpl) fail("mkdtemp");
    static std::string root = tmpl;
    std::atexit([] { std::filesystem::remove_all(root); });
    for (const char* d : {"/c", "/c/work", "/c/work/sub", "/c/work/My.Dir", "/d", "/d/data", "/d/lib"})
        mkdir((root + d).c_str(), 0700);
    if (!dos::add_drive('C', (root + "/c").c_str(), "work") || !dos::add_drive('D', (root + "/d").c_str(), "data"))
        fail("drives");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setup();
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string text = input.substr(0, input.find('\0'));

    // verpat: a result that ends in one backslash, drives untouched.
    DriveState before = drive_state();
    std::vector<char> pattern(text.begin(), text.end());
    pattern.push_back('\0');
    char out[VERPAT_SIZE];
    verpat(pattern.data(), out);
    std::size_t len = strnlen(out, sizeof out);
    if (len == sizeof out) fail("verpat result not ended");
    if (len && out[len - 1] != '\\') fail("verpat result without backslash");
    if (!(drive_state() == before)) fail("drives changed");
    for (char* p = pattern.data(); *p; ++p)
        if (*p >= 'a' && *p <= 'z') fail("pattern not upper-cased");

    // strmfe: the name ends in ".TXT".
    std::vector<char> name(text.begin(), text.end());
    name.resize(text.size() + 8, '\0');
    char* ext = strmfe(name.data(), "TXT");
    if (std::strcmp(ext, "TXT") || ext[-1] != '.') fail("strmfe");

    // _splitpath: every part fits its buffer.
    char drive[dos::MAX_DRIVE], dir[dos::MAX_DIR], fname[dos::MAX_FNAME], extension[dos::MAX_EXT];
    dos::_splitpath(text.c_str(), drive, dir, fname, extension);
    if (std::strlen(fname) > 8 || std::strlen(extension) > 4) fail("splitpath");

    // The matcher: a name always matches itself and "*".
    std::size_t cut = text.find('\n');
    std::string mask = text.substr(0, cut);
    std::string file = cut == std::string::npos ? text : text.substr(cut + 1);
    dos::wild_match(mask.c_str(), file.c_str());
    if (file.find_first_of("*?") == std::string::npos && !dos::wild_match(file.c_str(), file.c_str()))
        fail("a name does not match itself");
    if (!dos::wild_match("*", file.c_str())) fail("* does not match");
    return 0;
}
