// The least a whole-or-nothing copy of many small files can cost, the floor
// of nglist's many-file runs: each FILE in the current directory is read
// and its bytes written into a new file of its own there, which then takes
// the name NAME.TXT (the name upper-cased, its extension replaced), as
// nglist makes a listing.  The new file is unnamed (O_TMPFILE) and linked
// at the name through /proc, or, where the file system makes no unnamed
// files, made under a scratch name and renamed onto it.  Nothing else: no
// look at any file, no check of what has the name.
//   wholecopy FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>

namespace {

char buffer[1 << 17];   // nglist's read buffer

bool write_all(int fd, const char* s, size_t n) {
    while (n) {
        ssize_t k = write(fd, s, n);
        if (k < 0) return false;
        s += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

std::string listing_name(std::string name) {
    name = name.substr(0, name.rfind('.')) + ".txt";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Copies `from` whole to `to` in directory `dir`; false if anything failed.
bool copy(int dir, const char* from, const std::string& to, bool* unnamed) {
    static const std::string scratch = ".wholecopy-" + std::to_string(getpid());
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    ssize_t n = read(in, buffer, sizeof buffer);
    if (close(in) != 0 || n < 0) return false;
    int out = -1;
    if (*unnamed) {
        out = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (out < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        *unnamed = out >= 0;
    }
    if (!*unnamed) out = openat(dir, scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0 || !write_all(out, buffer, static_cast<size_t>(n))) return false;
    if (*unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(out);
        return linkat(AT_FDCWD, self.c_str(), dir, to.c_str(), AT_SYMLINK_FOLLOW) == 0 && close(out) == 0;
    }
    return close(out) == 0 && renameat(dir, scratch.c_str(), dir, to.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wholecopy FILE...\n");
        return 2;
    }
    int dir = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 1;
    bool unnamed = true;
    for (int i = 1; i < argc; ++i)
        if (!copy(dir, argv[i], listing_name(argv[i]), &unnamed)) {
            std::perror(argv[i]);
            return 1;
        }
    return 0;
}
