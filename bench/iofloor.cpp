// The least one thread can do for a conversion: reads FILE as nglist does
// and writes LISTING_BYTES to OUT and PROGRESS_BYTES to standard error,
// spread over the reads as nglist spreads them, decoding nothing.
//   iofloor FILE OUT LISTING_BYTES PROGRESS_BYTES
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: iofloor FILE OUT LISTING_BYTES PROGRESS_BYTES\n");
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
