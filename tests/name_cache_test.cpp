// The names a search or an open finds, by the cache's rule: a directory's
// listing is kept as long as nothing shows it is wrong.  A wildcard search
// reads its directory; a name missing from a kept listing reads it again
// where its time stamps may tell of a change; a name found is trusted and
// its use confirms it; the program's own listings are added as it makes
// them.  Nothing is held open but the current directory and the directory
// the last listing was made in.
#include "platform/dos.h"
#include "platform/posix/names.h"
#include "path_changes.h"
#include "platform/stream.h"
#include "platform/test_drives.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// "F12.NG" and the like.
std::string numbered(const char* prefix, int n, const char* suffix = "") {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d%s", prefix, n, suffix);
    return name;
}

// The host names the cache keeps for host directory `dir`.
Names kept(const std::string& dir) {
    Names got;
    int err;
    if (const dos::posix::Entries* entries = dos::posix::list_dir(dir, false, &err))
        entries->each_name([&](const dos::posix::Entry& e) { got.push_back(e.name); });
    std::sort(got.begin(), got.end());
    return got;
}

int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Puts the limit on open descriptors back as `was` when it goes, however
// the test that lowered it ends.
class DescriptorLimitRestored {
public:
    explicit DescriptorLimitRestored(const rlimit& was) : was_(was) {}
    ~DescriptorLimitRestored() { setrlimit(RLIMIT_NOFILE, &was_); }
    DescriptorLimitRestored(const DescriptorLimitRestored&) = delete;
    DescriptorLimitRestored& operator=(const DescriptorLimitRestored&) = delete;

private:
    rlimit was_;
};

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
    void create(const std::string& path, const char* text = "") {
        auto out = std::make_unique<dos::OutFile>();
        ASSERT_EQ(out->create(path.c_str(), nullptr), dos::OutFile::CREATED) << path;
        out->write(text);
        ASSERT_TRUE(out->close()) << path;
    }

    // The whole content of DOS file `path`, or "<cannot open>".
    std::string read(const std::string& path) {
        dos::InFile in;
        if (in.open(path.c_str()) != dos::InFile::OPENED) return "<cannot open>";
        std::string got(64, '\0');
        int err;
        got.resize(in.read(&got[0], got.size(), &err));
        in.close();
        return err ? "<cannot read>" : got;
    }

    TempDir tmp;
};

TEST_F(NameCache, SeesAnotherProgramsFileAfterItsOwn) {
    tmp.write("A.NG", "");
    EXPECT_EQ(names("*.NG"), (Names{"A.NG"}));
    create("C:\\A.TXT");
    tmp.write("B.NG", "");   // by another program, while A.NG converts
    EXPECT_EQ(names("*.NG"), (Names{"A.NG", "B.NG"}));
    EXPECT_EQ(names("*.TXT"), (Names{"A.TXT"}));
}

TEST_F(NameCache, AWildcardSearchReadsItsDirectoryEachTime) {
    Names want;
    for (int round = 0; round < 5; ++round) {
        names("*.NG");
        std::string name = numbered("F", round, ".NG");
        tmp.write(name, "");
        want.push_back(name);
        ASSERT_EQ(names("*.NG"), want) << "round " << round;
        tmp.write(numbered("f", round, ".ng"), "");   // a case twin changes nothing
        ASSERT_EQ(names("*.NG"), want) << "round " << round;
    }
}

TEST_F(NameCache, ANameMissingFromTheKeptListingReadsItAgain) {
    tmp.write("a.ng", "a");
    EXPECT_EQ(names("*.NG"), (Names{"A.NG"}));
    tmp.write("b.ng", "b");   // made during the run
    EXPECT_EQ(names("B.NG"), (Names{"B.NG"}));
    tmp.mkdir("sub");
    tmp.write("sub/c.ng", "c");
    EXPECT_EQ(names("SUB\\C.NG"), (Names{"C.NG"}));
    EXPECT_EQ(read("C:\\SUB\\C.NG"), "c");
}

// A miss is answered from the kept listing where the directory's time
// stamps are those it was read with, and were old enough then; a file made
// since moves them on, and is found.
TEST_F(NameCache, ANameMadeAfterTheDirectorySettledIsFound) {
    tmp.write("a.ng", "a");
    usleep(300000);   // older than any step of the file system's time
    EXPECT_EQ(names("*.NG"), (Names{"A.NG"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(names(numbered("M", i, ".NG").c_str()), Names{});
    tmp.write("b.ng", "b");
    EXPECT_EQ(names("B.NG"), (Names{"B.NG"}));
    EXPECT_EQ(read("C:\\B.NG"), "b");
    std::filesystem::remove(tmp / "b.ng");
    tmp.mkdir("sub");   // a step of a path, made since
    tmp.write("sub/c.ng", "c");
    EXPECT_EQ(read("C:\\SUB\\C.NG"), "c");
}

TEST_F(NameCache, ANameGoneSinceIsLookedUpAgainAfterAFreshRead) {
    tmp.write("a.ng", "old");
    EXPECT_EQ(read("C:\\A.NG"), "old");
    // Another program puts the upper-case spelling in its place: the kept
    // listing's a.ng is gone, and the open finds A.NG.
    std::filesystem::rename(tmp / "a.ng", tmp / "A.NG");
    EXPECT_EQ(read("C:\\A.NG"), "old");
    tmp.mkdir("d1");
    tmp.write("d1/x.ng", "one");
    EXPECT_EQ(read("C:\\D1\\X.NG"), "one");
    std::filesystem::rename(tmp / "d1", tmp / "D1");   // a step of the path
    EXPECT_EQ(read("C:\\D1\\X.NG"), "one");
    create("C:\\D1\\X.TXT", "listing");
    EXPECT_EQ(tmp.read("D1/X.TXT"), "listing");
    std::filesystem::rename(tmp / "D1", tmp / "d1");   // and back, for a search and a change of directory
    EXPECT_EQ(names("D1\\*.NG"), (Names{"X.NG"}));
    std::filesystem::rename(tmp / "d1", tmp / "D1");
    EXPECT_EQ(dos::chdir("D1"), 0);
    EXPECT_EQ(dos::chdir("C:\\"), 0);
}

TEST_F(NameCache, AddsItsOwnListingsAsItMakesThem) {
    tmp.mkdir("out");
    std::string dir = tmp / "out";
    EXPECT_EQ(names("OUT\\*.*"), Names{});
    create("C:\\OUT\\A.TXT");
    tmp.write("out/other", "");   // another program's: seen when the listing is read again
    EXPECT_EQ(kept(dir), (Names{"A.TXT"}));
    create("C:\\OUT\\B.TXT");
    EXPECT_EQ(kept(dir), (Names{"A.TXT", "B.TXT"}));
    EXPECT_EQ(names("OUT\\*.*"), (Names{"A.TXT", "B.TXT", "OTHER"}));
    // Scratch files, its own and another run's, are never kept nor
    // matched; a name merely like one is.
    tmp.write("out/" + dos::posix::scratch_prefix() + "99", "");
    tmp.write("out/.nglist-1-2", "");
    tmp.write("out/.nglist-x", "");
    EXPECT_EQ(names("OUT\\*.*"), (Names{".NGLIST-X", "A.TXT", "B.TXT", "OTHER"}));
    EXPECT_EQ(kept(dir), (Names{".nglist-x", "A.TXT", "B.TXT", "other"}));
}

TEST_F(NameCache, SeesItsOwnFilesThroughAnotherPath) {
    ASSERT_EQ(symlink(".", (tmp / "LINK").c_str()), 0);
    Names want;
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(names("*.TXT"), want);
        EXPECT_EQ(names("LINK\\*.TXT"), want);
        std::string name = numbered("L", round, ".TXT");
        create("C:\\" + name);
        want.push_back(name);
        ASSERT_EQ(names("LINK\\*.TXT"), want) << "round " << round;
        ASSERT_EQ(names("LINK\\LINK\\*.TXT"), want) << "round " << round;
        ASSERT_EQ(names(("LINK\\" + name).c_str()), Names{name}) << "round " << round;
    }
}

TEST_F(NameCache, SeesANewDirectoryPutInPlaceOfTheOld) {
    tmp.mkdir("SUB");
    EXPECT_EQ(names("SUB\\*.NG"), Names{});
    // Removed and made again: the file system may give the new one the
    // old one's inode.
    std::filesystem::remove(tmp / "SUB");
    tmp.mkdir("SUB");
    tmp.write("SUB/B.NG", "");
    EXPECT_EQ(names("SUB\\*.NG"), (Names{"B.NG"}));
    // Moved aside, and another moved in: both keep their own names.
    std::filesystem::rename(tmp / "SUB", tmp / "OLD");
    tmp.mkdir("NEW");
    tmp.write("NEW/C.NG", "");
    std::filesystem::rename(tmp / "NEW", tmp / "SUB");
    EXPECT_EQ(names("SUB\\*.NG"), (Names{"C.NG"}));
    EXPECT_EQ(names("OLD\\*.NG"), (Names{"B.NG"}));
}

// Each way of making the same path lead to another directory between two
// searches is seen, and files are opened and listings created where the
// path leads now, though a listing was made in the directory before.
TEST_F(NameCache, SeesAnotherDirectoryPutInPlaceAlongThePath) {
    int number = 0;
    for (const auto& c : path_changes) {
        std::string top = numbered("T", number++);
        tmp.mkdir(top + "/DEEP");
        tmp.write(top + "/DEEP/A.NG", "old");
        std::string pattern = top + "\\DEEP\\*.NG";
        std::string dir = "C:\\" + top + "\\DEEP\\";
        ASSERT_EQ(names(pattern.c_str()), (Names{"A.NG"})) << c.what;
        ASSERT_EQ(read(dir + "A.NG"), "old") << c.what;
        create(dir + "A.TXT", "before");
        std::filesystem::remove(tmp / (top + "/DEEP/A.TXT"));
        c.change(tmp, top);
        tmp.write(top + "/DEEP/B.NG", "");
        tmp.write(top + "/DEEP/A.NG", "new");
        EXPECT_EQ(names(pattern.c_str()), (Names{"A.NG", "B.NG"})) << c.what;
        EXPECT_EQ(read(dir + "A.NG"), "new") << c.what;
        create(dir + "A.TXT", "listing");
        EXPECT_EQ(tmp.read(top + "/DEEP/A.TXT"), "listing") << c.what;
    }
}

TEST_F(NameCache, LooksThroughLinks) {
    tmp.mkdir("SUB");
    tmp.write("SUB/six", "six666");
    ASSERT_EQ(symlink("six", (tmp / "SUB/LINK.NG").c_str()), 0);
    for (int round = 0; round < 3; ++round) {
        dos::find_t f;
        ASSERT_EQ(dos::_dos_findfirst("C:\\SUB\\*.NG", 0xFF, &f), 0u) << round;
        EXPECT_STREQ(f.name, "LINK.NG");
        EXPECT_EQ(f.size, 6) << round;
        EXPECT_NE(dos::_dos_findnext(&f), 0u);
    }
}

TEST_F(NameCache, HoldsNoDescriptorHoweverManyDirectories) {
    const int dirs = 100;
    for (int i = 0; i < dirs; ++i) {
        tmp.mkdir(numbered("DIR", i));
        tmp.write(numbered("DIR", i) + "/F.NG", std::to_string(i));
    }
    int before = open_descriptors();
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < dirs; ++i) {
            std::string dir = numbered("C:\\DIR", i) + "\\";
            ASSERT_EQ(read(dir + "F.NG"), std::to_string(i)) << dir;
            create(dir + "F.TXT", "x");
        }
    // Only the directory the last listing was made in stays open, for the
    // next listing in it.
    EXPECT_LE(open_descriptors(), before + 1);
}

TEST_F(NameCache, OpensEveryFileWhereFewFilesMayBeOpen) {
    rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
    rlimit low = was;
    // The database, the listing and its directory, and one to list with.
    low.rlim_cur = static_cast<rlim_t>(open_descriptors() + 4);
    if (low.rlim_cur > was.rlim_max) GTEST_SKIP() << "the hard limit is lower still";
    for (int i = 0; i < 60; ++i) {
        tmp.mkdir(numbered("DIR", i));
        tmp.write(numbered("DIR", i) + "/F.NG", std::to_string(i));
    }
    const DescriptorLimitRestored restored(was);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // Each database open while its listing is created, as in a conversion.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 60; ++i) {
            std::string dir = numbered("C:\\DIR", i) + "\\";
            dos::InFile in;
            EXPECT_EQ(in.open((dir + "F.NG").c_str()), dos::InFile::OPENED) << dir;
            dos::OutFile out;
            EXPECT_EQ(out.create((dir + "F.TXT").c_str(), &in), dos::OutFile::CREATED) << dir;
            EXPECT_TRUE(out.close());
            in.close();
        }
}

}  // namespace
