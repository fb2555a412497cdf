// The names a search finds are the names the directory holds at that
// moment, however the directory changed since it was last looked at: by
// another program, by this one, within one tick of the clock, within one
// second of a coarse time stamp, through another path, or by a new
// directory put in place of the old.
#include "platform/dos.h"
#include "platform/posix/names.h"
#include "path_changes.h"
#include "platform/stream.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// "F12.NG" and the like.
std::string numbered(const char* prefix, int n, const char* suffix) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d%s", prefix, n, suffix);
    return name;
}

// The host names in host directory `dir`, as the cache has them and as
// the disk has them.
Names cached(const std::string& dir) {
    Names got;
    if (const dos::posix::Entries* entries = dos::posix::list_dir(dir))
        entries->each_name([&](const dos::posix::Entry& e) { got.push_back(e.name); });
    std::sort(got.begin(), got.end());
    return got;
}

Names on_disk(const std::string& dir) {
    Names got;
    for (const auto& e : std::filesystem::directory_iterator(dir)) got.push_back(e.path().filename());
    std::sort(got.begin(), got.end());
    return got;
}

class NameCache : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dos::add_drive('C', tmp.path().c_str(), "")); }

    Names names(const char* pattern) {
        Names found;
        dos::find_t f;
        if (dos::_dos_findfirst(pattern, 0xFF, &f) == 0) {
            do found.push_back(f.name);
            while (dos::_dos_findnext(&f) == 0);
        }
        return found;
    }

    // A listing the program creates itself, as the converter does.
    void create(const char* path) {
        auto out = std::make_unique<dos::OutFile>();
        ASSERT_EQ(out->create(path, nullptr), dos::OutFile::CREATED) << path;
        ASSERT_TRUE(out->close());
    }

    // Sets the time stamp of directory `rel` to the whole second `seconds`
    // before now: the stamp a file system keeping whole seconds shows for
    // every change within that second, and old enough that no change is
    // under way.
    void stamp(const std::string& rel, long seconds) {
        timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= seconds;
        times[0].tv_nsec = 0;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, (tmp / rel).c_str(), times, 0), 0) << rel;
    }

    TempDir tmp;
};

TEST_F(NameCache, SeesAnotherProgramsFileAfterItsOwn) {
    tmp.write("A.NG", "");
    stamp(".", 60);
    EXPECT_EQ(names("*.NG"), (Names{"A.NG"}));
    create("C:\\A.TXT");
    tmp.write("B.NG", "");   // by another program, while A.NG converts
    EXPECT_EQ(names("*.NG"), (Names{"A.NG", "B.NG"}));
    EXPECT_EQ(names("*.TXT"), (Names{"A.TXT"}));
}

TEST_F(NameCache, SeesChangesWithinOneSecondOfACoarseTimeStamp) {
    stamp(".", 60);
    EXPECT_EQ(names("*.NG"), Names{});
    tmp.write("A.NG", "");
    stamp(".", 60);
    EXPECT_EQ(names("*.NG"), (Names{"A.NG"}));
    create("C:\\A.TXT");
    tmp.write("B.NG", "");
    stamp(".", 60);
    EXPECT_EQ(names("*.*"), (Names{"A.NG", "A.TXT", "B.NG"}));
}

TEST_F(NameCache, LooksAtTheDiskWithinOneClockTick) {
    // Each round settles the directory, looks twice, and looks again at
    // once after a file appears: well within a tick of a coarse clock.
    Names want;
    for (int round = 0; round < 5; ++round) {
        stamp(".", 60 + round);
        names("*.NG");
        names("*.NG");
        std::string name = numbered("F", round, ".NG");
        tmp.write(name, "");
        want.push_back(name);
        ASSERT_EQ(names("*.NG"), want) << "round " << round;
    }
}

TEST_F(NameCache, SeesItsOwnFilesThroughAnotherPath) {
    ASSERT_EQ(symlink(".", (tmp / "LINK").c_str()), 0);
    Names want;
    for (int round = 0; round < 5; ++round) {
        stamp(".", 60 + round);
        EXPECT_EQ(names("*.TXT"), want);
        EXPECT_EQ(names("LINK\\*.TXT"), want);
        std::string name = numbered("L", round, ".TXT");
        create(("C:\\" + name).c_str());
        want.push_back(name);
        ASSERT_EQ(names("LINK\\*.TXT"), want) << "round " << round;
        ASSERT_EQ(names("LINK\\LINK\\*.TXT"), want) << "round " << round;
    }
}

TEST_F(NameCache, SeesANewDirectoryPutInPlaceOfTheOld) {
    tmp.mkdir("SUB");
    stamp("SUB", 60);
    EXPECT_EQ(names("SUB\\*.NG"), Names{});

    // Removed and made again: the file system may give the new one the
    // old one's inode, and this time stamp makes it look the same.
    std::filesystem::remove(tmp / "SUB");
    tmp.mkdir("SUB");
    tmp.write("SUB/B.NG", "");
    stamp("SUB", 60);
    EXPECT_EQ(names("SUB\\*.NG"), (Names{"B.NG"}));

    // Moved aside, and another moved in: both keep their own names.
    std::filesystem::rename(tmp / "SUB", tmp / "OLD");
    tmp.mkdir("NEW");
    tmp.write("NEW/C.NG", "");
    std::filesystem::rename(tmp / "NEW", tmp / "SUB");
    EXPECT_EQ(names("SUB\\*.NG"), (Names{"C.NG"}));
    EXPECT_EQ(names("OLD\\*.NG"), (Names{"B.NG"}));
}

// A directory's path is known to lead to it until a change of names along
// the way says otherwise: each way of making the same path lead to another
// directory between two searches is seen.
TEST_F(NameCache, SeesAnotherDirectoryPutInPlaceAlongThePath) {
    int number = 0;
    for (const auto& c : path_changes) {
        std::string top = numbered("T", number++, "");
        tmp.mkdir(top + "/DEEP");
        tmp.write(top + "/DEEP/A.NG", "");
        std::string pattern = top + "\\DEEP\\*.NG";
        ASSERT_EQ(names(pattern.c_str()), (Names{"A.NG"})) << c.what;
        ASSERT_EQ(names(pattern.c_str()), (Names{"A.NG"})) << c.what;
        c.change(tmp, top);
        tmp.write(top + "/DEEP/B.NG", "");
        EXPECT_EQ(names(pattern.c_str()), (Names{"B.NG"})) << c.what;
    }
}

// The cache against what the directory holds, whatever the order in which
// the program's own creations, its notes of them, and other programs'
// changes come.
TEST_F(NameCache, HoldsWhatTheDirectoryHoldsInAnyOrderOfChanges) {
    const struct {
        const char* steps;   // +X: X is created, -X: removed, nX: noted as the program's own
    } cases[] = {
        {"+A nA"},
        {"+A nA +B"},
        {"+B +A nA"},
        {"+A +B nA"},
        {"+A +B nA nB"},
        {"+A nB"},            // a note of a file never made
        {"nA +A"},            // a note ahead of the file
        {"+A nA -A"},
        {"+A -A nA"},
        {"+A nA -A +A nA"},
    };
    int number = 0;
    for (const auto& c : cases) {
        std::string rel = numbered("D", number++, "");
        std::string dir = tmp / rel;
        tmp.mkdir(rel + "/KEEP");
        stamp(rel, 60);
        ASSERT_NE(dos::posix::list_dir(dir), nullptr);
        std::string steps = c.steps;
        for (std::size_t i = 0; i + 1 < steps.size(); i += 3) {
            std::string name(1, steps[i + 1]);
            if (steps[i] == '+') {
                int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
                ASSERT_GE(fd, 0);
                ::close(fd);
            } else if (steps[i] == '-') {
                ASSERT_EQ(::unlink((dir + "/" + name).c_str()), 0);
            } else {
                dos::posix::note_created(name);
            }
        }
        EXPECT_EQ(cached(dir), on_disk(dir)) << c.steps;
    }
}

TEST_F(NameCache, ReadsTheDirectoryAgainWhenReportsAreLost) {
    // The kernel keeps so many reports and then drops the rest: here the
    // program's own creations fill the queue, and another program's is lost.
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    int queue = 0;
    if (!(limit >> queue) || queue > 100000) GTEST_SKIP() << "no inotify queue of a testable size";
    std::string dir = tmp / "MANY";
    tmp.mkdir("MANY");
    stamp("MANY", 60);
    ASSERT_NE(dos::posix::list_dir(dir), nullptr);
    for (int i = 0; i < queue; ++i) {
        std::string name = numbered("F", i, ".TXT");
        int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
        dos::posix::note_created(name);
    }
    tmp.write("MANY/OTHER.NG", "");
    EXPECT_EQ(cached(dir), on_disk(dir));
}

}  // namespace
