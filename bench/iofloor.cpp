// The least one thread can do for a conversion: reads FILE as nglist does
// and writes LISTING_BYTES to OUT and PROGRESS_BYTES to standard error,
// spread over the reads as nglist spreads them, decoding nothing.
//   iofloor FILE OUT LISTING_BYTES PROGRESS_BYTES
// With --many, the system calls nglist makes for each of many small
// databases in the current directory, decoding nothing: each opened by its
// full path, looked at and read; its listing's name (NAME.TXT, upper case)
// looked at; the database's bytes written as the listing, into a scratch
// file renamed onto the name as nglist writes it (`scratch`: the
// directory's path looked at, the file made in the directory held open), or
// into a file made under the name itself, as cp makes its copies (`direct`).
//   iofloor --many scratch|direct NAME...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long long BUFFER = 1 << 17;   // nglist's buffer for each stream
char in[BUFFER];
char listing[BUFFER];
char progress[BUFFER];

// Writes whole buffers from `out` while `*done` is a buffer or more behind
// `want`; everything that is left when `all`.
bool catch_up(int fd, const char* out, long long want, long long* done, bool all) {
    while (want - *done >= BUFFER || (all && want > *done)) {
        long long n = want - *done < BUFFER ? want - *done : BUFFER;
        for (long long put = 0; put < n;) {
            ssize_t k = write(fd, out + put, static_cast<size_t>(n - put));
            if (k < 0) return false;
            put += k;
        }
        *done += n;
    }
    return true;
}

bool write_all(int fd, const char* s, size_t n) {
    while (n) {
        ssize_t k = write(fd, s, n);
        if (k < 0) return false;
        s += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

int many(bool scratch, int count, char** names) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    const std::string dir = cwd, at = dir == "/" ? dir : dir + "/";
    int dfd = open(cwd, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return 1;
    const std::string temp = ".iofloor-" + std::to_string(getpid());
    for (int i = 0; i < count; ++i) {
        std::string name = names[i];
        std::size_t dot = name.rfind('.');
        name = name.substr(0, dot) + ".txt";
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        struct stat st;
        int fd = open((at + names[i]).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 || fstat(fd, &st) != 0) return 1;
        if (lstat((at + name).c_str(), &st) == 0 || errno != ENOENT) return 1;   // made here only
        if (scratch && stat(cwd, &st) != 0) return 1;
        int out = openat(dfd, scratch ? temp.c_str() : name.c_str(),
                         O_WRONLY | O_CREAT | (scratch ? O_EXCL : O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, 0666);
        ssize_t n = read(fd, in, sizeof in);
        if (out < 0 || n < 0 || close(fd) != 0 || !write_all(out, in, static_cast<size_t>(n)) || close(out) != 0)
            return 1;
        if (scratch && renameat(dfd, temp.c_str(), dfd, name.c_str()) != 0) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--many") == 0 &&
        (std::strcmp(argv[2], "scratch") == 0 || std::strcmp(argv[2], "direct") == 0))
        return many(argv[2][0] == 's', argc - 3, argv + 3);
    if (argc != 5) {
        std::fprintf(stderr, "usage: iofloor FILE OUT LISTING_BYTES PROGRESS_BYTES\n"
                             "       iofloor --many scratch|direct NAME...\n");
        return 2;
    }
    int fd = open(argv[1], O_RDONLY);
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    struct stat st;
    if (fd < 0 || out < 0 || fstat(fd, &st) != 0) return 1;
    const long long size = st.st_size > 0 ? st.st_size : 1;
    const long long listing_total = std::atoll(argv[3]), progress_total = std::atoll(argv[4]);
    long long read_so_far = 0, listing_done = 0, progress_done = 0;
    for (ssize_t n; (n = read(fd, in, sizeof in)) != 0;) {
        if (n < 0) return 1;
        read_so_far += n;
        bool all = read_so_far >= size;
        if (!catch_up(out, listing, listing_total * read_so_far / size, &listing_done, all) ||
            !catch_up(2, progress, progress_total * read_so_far / size, &progress_done, all))
            return 1;
    }
    return close(out) == 0 && close(fd) == 0 ? 0 : 1;
}
