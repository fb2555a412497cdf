// Fuzzes the database reader: any bytes as a database, converted as the
// driver does, and the listing and progress checked as they come out.
#include "convert/reader.h"
#include "convert/state.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string dir;

void fail(const char* why) {
    std::fprintf(stderr, "invariant broken: %s\n", why);
    std::abort();
}

std::string slurp(const std::string& path) {
    std::string s;
    int fd = ::open(path.c_str(), O_RDONLY);
    char buf[65536];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
    if (fd >= 0) ::close(fd);
    return s;
}

void put(const std::string& path, const std::uint8_t* data, std::size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) || ::close(fd) != 0) fail("setup");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (dir.empty()) {
        // In memory where there is such a place: the files are rewritten each run.
        char shm[] = "/dev/shm/nglist-fuzz-XXXXXX", tmp[] = "/tmp/nglist-fuzz-XXXXXX";
        char* tmpl = mkdtemp(shm) ? shm : mkdtemp(tmp);
        if (!tmpl) fail("mkdtemp");
        dir = tmpl;
        std::atexit([] { std::filesystem::remove_all(dir); });
        if (!dos::add_drive('C', dir.c_str(), "")) fail("drive");
    }
    put(dir + "/IN.NG", data, size);
    int out = ::open("/dev/null", O_WRONLY);
    int err = ::open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dos::std_output.attach(out, false, false);
    dos::std_error.attach(err, false, false);

    DTA.size = static_cast<std::int64_t>(size);
    if (fp.open("C:\\IN.NG") != dos::InFile::OPENED) fail("open");
    if (ot.create("C:\\IN.TXT", fp.id()) != dos::OutFile::CREATED) fail("create");
    NGHeader();
    NGBody();
    fp.close();
    if (!ot.close() || !dos::std_error.flush()) fail("write");
    ::close(out);
    ::close(err);
    if (DTA.size > 0) fail("stopped before the end");

    // Every line of the listing ends in CR LF and holds no NUL.
    std::string listing = slurp(dir + "/IN.TXT");
    if (!listing.empty() && listing.back() != '\n') fail("last line not ended");
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (listing[i] == '\0') fail("NUL in the listing");
        if (listing[i] == '\n' && (i == 0 || listing[i - 1] != '\r')) fail("line feed without CR");
    }

    // Progress: falling values, each "N \r", then 21 blanks and CR.
    std::string progress = slurp(dir + "/err");
    const std::string clear = std::string(21, ' ') + "\r";
    if (progress.size() < clear.size() || progress.compare(progress.size() - clear.size(), clear.size(), clear))
        fail("no clearing text");
    progress.resize(progress.size() - clear.size());
    long long last = static_cast<long long>(size);
    for (std::size_t i = 0; i < progress.size();) {
        std::size_t end = progress.find(" \r", i);
        if (end == std::string::npos || end == i) fail("malformed progress");
        long long v = 0;
        for (std::size_t k = i; k < end; ++k) {
            if (progress[k] < '0' || progress[k] > '9') fail("progress not a count");
            v = v * 10 + (progress[k] - '0');
        }
        if (v >= last) fail("progress did not fall");
        last = v;
        i = end + 2;
    }
    return 0;
}
