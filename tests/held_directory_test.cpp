// Files are opened and listings created within the directory that the
// cache holds open for their path, but only while the path is known to
// lead there: whatever takes a step's place in between, the file opened is
// the one the path names now.  However many directories are used, only a
// few are held, fewer when the process may open few files, and every file
// still opens.
#include "path_changes.h"
#include "platform/dos.h"
#include "platform/stream.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// "DIR12" and the like.
std::string numbered(const char* prefix, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", prefix, n);
    return name;
}

class HeldDirectory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dos::add_drive('C', tmp.path().c_str(), "")); }

    // The whole content of DOS file `path`, or "<cannot open>".
    std::string read(const std::string& path) {
        dos::InFile in;
        if (in.open(path.c_str()) != dos::InFile::OPENED) return "<cannot open>";
        std::string got(64, '\0');
        got.resize(in.read(&got[0], got.size()));
        in.close();
        return got;
    }

    void create(const std::string& path, const char* text) {
        dos::OutFile out;
        ASSERT_EQ(out.create(path.c_str(), nullptr), dos::OutFile::CREATED) << path;
        out.puts(text);
        ASSERT_TRUE(out.close()) << path;
    }

    static int open_descriptors() {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    }

    TempDir tmp;
};

TEST_F(HeldDirectory, OpensAndCreatesWhereThePathLeadsNow) {
    int number = 0;
    for (const auto& c : path_changes) {
        std::string top = numbered("T", number++);
        tmp.mkdir(top + "/DEEP");
        tmp.write(top + "/DEEP/A.NG", "old");
        std::string dir = std::string("C:\\") + top + "\\DEEP\\";
        // Looked up more than once, so that the directory is surely held.
        ASSERT_EQ(read(dir + "A.NG"), "old") << c.what;
        ASSERT_EQ(read(dir + "A.NG"), "old") << c.what;
        c.change(tmp, top);
        tmp.write(top + "/DEEP/A.NG", "new");
        EXPECT_EQ(read(dir + "A.NG"), "new") << c.what;
        create(dir + "A.TXT", "listing");
        EXPECT_EQ(tmp.read(top + "/DEEP/A.TXT"), "listing") << c.what;
    }
}

TEST_F(HeldDirectory, LooksThroughLinksWithinIt) {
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

TEST_F(HeldDirectory, HoldsAFewAndOpensEveryFile) {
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
    EXPECT_LE(open_descriptors() - before, 40);
}

TEST_F(HeldDirectory, HoldsFewerWhereFewFilesMayBeOpen) {
    rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
    rlimit low = was;
    low.rlim_cur = static_cast<rlim_t>(open_descriptors() + 24);
    if (low.rlim_cur > was.rlim_max) GTEST_SKIP() << "the hard limit is lower still";
    for (int i = 0; i < 60; ++i) {
        tmp.mkdir(numbered("DIR", i));
        tmp.write(numbered("DIR", i) + "/F.NG", std::to_string(i));
    }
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
    setrlimit(RLIMIT_NOFILE, &was);
}

}  // namespace
