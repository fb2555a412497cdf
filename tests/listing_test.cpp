// A listing's new file on its own (host::Listing): kept, it takes the name
// whole; discarded, destroyed with neither, or left for another listing,
// it goes, and whatever had the name stays exactly as it was.  Two held at
// once are each their own.
#include "platform/host.h"
#include "platform/test_drives.h"
#include "tempdir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

using dos::host::Listing;

// The names in `dir`, but for . and ..
std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
    return names;
}

// How many of this process's descriptors lead to a file in `dir`, not
// counting directories, which may be kept open for the next listing: an
// unnamed file left open there is one, and holds its room.
int open_in(const std::string& dir) {
    int n = 0;
    for (const std::string& fd : names_in("/proc/self/fd")) {
        const std::string self = "/proc/self/fd/" + fd;
        char to[4096];
        struct stat st;
        ssize_t k = readlink(self.c_str(), to, sizeof to);
        if (k > 0 && std::string(to, static_cast<std::size_t>(k)).rfind(dir + "/", 0) == 0 &&
            stat(self.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            ++n;
    }
    return n;
}

// Starts a listing at `path` in `l`, holding `text`.
void start(Listing& l, const char* path, const std::string& text) {
    dos::host::NameState old;
    int err = 0;
    ASSERT_TRUE(dos::host::examine_name(path, &old, &err)) << path;
    ASSERT_EQ(l.create(path, old, &err), dos::Created::CREATED) << path;
    // Behind, as a listing's full buffers go.
    ASSERT_TRUE(l.write_behind(text.data(), text.size(), &err));
}

enum class End { KEEP, DISCARD, DESTROY, ANOTHER };

TEST(Listing, TakesTheNameOnlyWhenKept) {
    const std::string fresh(300000, 'n');   // more than the slots behind hold
    const struct {
        End end;
        bool earlier;   // a file had the name
    } cases[] = {
        {End::KEEP, false},    {End::KEEP, true},    {End::DISCARD, false}, {End::DISCARD, true},
        {End::DESTROY, false}, {End::DESTROY, true}, {End::ANOTHER, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end) * 2 + c.earlier);
        TempDir tmp;
        ASSERT_TRUE(dos::add_drive('C', tmp.path().c_str(), ""));
        if (c.earlier) tmp.write("OUT.TXT", "earlier");
        auto l = std::make_unique<Listing>();
        start(*l, "C:\\OUT.TXT", fresh);
        int err = 0;
        switch (c.end) {
        case End::KEEP: EXPECT_EQ(l->keep(&err), Listing::KEPT); break;
        case End::DISCARD: l->discard(); break;
        case End::DESTROY: l.reset(); break;
        case End::ANOTHER:   // the first goes as the second is made
            start(*l, "C:\\OTHER.TXT", "other");
            EXPECT_EQ(l->keep(&err), Listing::KEPT);
            break;
        }
        std::set<std::string> want;
        if (c.earlier || c.end == End::KEEP) want.insert("OUT.TXT");
        if (c.end == End::ANOTHER) want.insert("OTHER.TXT");
        EXPECT_EQ(names_in(tmp.path()), want);
        if (want.count("OUT.TXT")) {
            EXPECT_EQ(tmp.read("OUT.TXT"), c.end == End::KEEP ? fresh : "earlier");
        }
        EXPECT_EQ(open_in(tmp.path()), 0);
    }
}

TEST(Listing, TwoOpenAtOnceInTwoDirectoriesAreBothKept) {
    TempDir tmp;
    ASSERT_TRUE(dos::add_drive('C', tmp.path().c_str(), ""));
    tmp.mkdir("A");
    tmp.mkdir("B");
    Listing a, b;
    start(a, "C:\\A\\OUT.TXT", "into A");
    start(b, "C:\\B\\OUT.TXT", "into B");
    int err = 0;
    EXPECT_EQ(a.keep(&err), Listing::KEPT) << err;
    EXPECT_EQ(b.keep(&err), Listing::KEPT) << err;
    EXPECT_EQ(tmp.read("A/OUT.TXT"), "into A");
    EXPECT_EQ(tmp.read("B/OUT.TXT"), "into B");
    EXPECT_EQ(open_in(tmp.path()), 0);
}

TEST(Listing, HeldNoneDoesNothing) {
    Listing l;
    int err = 0;
    EXPECT_FALSE(l.is_open());
    EXPECT_FALSE(l.write("x", 1, &err));
    EXPECT_EQ(err, EBADF);
    EXPECT_EQ(l.keep(&err), Listing::NOT_WRITTEN);
    l.discard();
}

}  // namespace
