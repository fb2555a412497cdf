#include "watch.h"

#ifdef __linux__

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace dos::posix {

namespace {

// -1 before the first watch; -2 once reports are not to be had.
int reports = -1;
// The mount table, which the kernel marks when a file system is mounted or
// unmounted; -1 if there is none to be had.
int mounts = -1;
// Both of them, for one look at the kernel that tells whether either has
// news; -1 without the mount table.
int either = -1;

// What changes the names in a directory, or ends it.  A directory that
// takes the place of this one by rename ends it too (IN_DELETE_SELF).
// Nothing that is about a file's content or attributes: the kernel's work
// for each file's open, read and write stays as without a watch.
const std::uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                             IN_ONLYDIR;

// inotify sees only what goes through this kernel: a directory on a file
// system that other machines (or a FUSE daemon's back end) change as well
// would look unchanged while it is not.  So only file systems kept by this
// kernel alone are watched.
bool local(int dir) {
    struct statfs s;
    if (fstatfs(dir, &s) != 0) return false;
    switch (static_cast<std::uint32_t>(s.f_type)) {
    case 0x0000EF53:   // ext2, ext3, ext4
    case 0x58465342:   // xfs
    case 0x9123683E:   // btrfs
    case 0xF2F52010:   // f2fs
    case 0x3153464A:   // jfs
    case 0x52654973:   // reiserfs
    case 0xCA451A4E:   // bcachefs
    case 0x2FC12FC1:   // zfs
    case 0x01021994:   // tmpfs
    case 0x858458F6:   // ramfs
    case 0x794C7630:   // overlayfs
    case 0x00004D44:   // vfat, msdos
    case 0x2011BAB0:   // exfat
    case 0x7366746E:   // ntfs3
        return true;
    default:
        return false;
    }
}

// The reports cannot be read, or not as the kernel writes them: none are
// to be had from here on.
void give_up(void (*apply)(const Change&)) {
    ::close(reports);
    reports = -2;
    if (mounts >= 0) ::close(mounts);
    mounts = -1;
    if (either >= 0) ::close(either);
    either = -1;
    apply({Change::LOST, -1, nullptr});
}

// Whether reports are waiting, with a mount change handed to `apply`: one
// look at the kernel for both.  The kernel marks both ready as it makes
// the change, so a change made before the look is seen by it.  A mount
// change is marked for the next look only, so it is handed over here or
// never.
bool waiting(void (*apply)(const Change&)) {
    if (either < 0) return true;
    epoll_event ready[2];
    int n;
    do
        n = epoll_wait(either, ready, 2, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) {   // cannot tell: the reports are read, the paths doubted
        apply({Change::MOUNTED, -1, nullptr});
        return true;
    }
    bool news = false;
    for (int i = 0; i < n; ++i) {
        if (ready[i].data.fd == mounts)
            apply({Change::MOUNTED, -1, nullptr});
        else
            news = true;
    }
    return news;
}

bool add(int fd, std::uint32_t what) {
    epoll_event e{};
    e.events = what;
    e.data.fd = fd;
    return epoll_ctl(either, EPOLL_CTL_ADD, fd, &e) == 0;
}

// Opens the reports and the mount table at the first need of either.
// Without both together, there are no paths known to lead anywhere.
void start() {
    if (reports != -1) return;
    reports = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (reports < 0) {
        reports = -2;
        return;
    }
    mounts = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    either = mounts >= 0 ? epoll_create1(EPOLL_CLOEXEC) : -1;
    if (either < 0 || !add(reports, EPOLLIN) || !add(mounts, EPOLLPRI)) {
        if (either >= 0) ::close(either);
        if (mounts >= 0) ::close(mounts);
        either = mounts = -1;
    }
}

}  // namespace

int watch(int dir) {
    start();
    if (reports < 0 || !local(dir)) return -1;
    // Set through the descriptor, the watch is on the very directory that
    // is open, whatever its path leads to by now.  Without /proc, or with
    // too many watches, there is none.
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", dir);
    int w = inotify_add_watch(reports, self, events);
    return w >= 0 ? w : -1;
}

void read_changes(void (*apply)(const Change&)) {
    if (reports < 0 || !waiting(apply)) return;
    constexpr std::size_t most = sizeof(inotify_event) + NAME_MAX + 1;
    alignas(inotify_event) static char buf[64 * most];
    for (;;) {
        ssize_t got = ::read(reports, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return;
        if (got <= 0) return give_up(apply);
        std::size_t end = static_cast<std::size_t>(got);
        for (std::size_t at = 0; at < end;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            if (end - at < sizeof(inotify_event) || end - at - sizeof(inotify_event) < e->len)
                return give_up(apply);
            at += sizeof(inotify_event) + e->len;
            if (e->mask & IN_Q_OVERFLOW)
                apply({Change::LOST, -1, nullptr});
            else if (e->mask & IN_IGNORED)
                apply({Change::ENDED, e->wd, nullptr});
            else if ((e->mask & (IN_CREATE | IN_MOVED_TO)) && e->len)
                apply({Change::CREATED, e->wd, e->name});
            else
                apply({Change::CHANGED, e->wd, e->len ? e->name : nullptr});
        }
        // Room was left for one more report: none was waiting.
        if (sizeof buf - end >= most) return;
    }
}

bool mounts_reported() {
    start();
    return either >= 0;
}

}  // namespace dos::posix

#else

namespace dos::posix {

int watch(int) { return -1; }
void read_changes(void (*)(const Change&)) {}
bool mounts_reported() { return false; }

}  // namespace dos::posix

#endif
