#include "pathlib/pathlib.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// C: holds work\sub, D: holds data and lib; the host names are lower case.
class Verpat : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.mkdir("c/work/sub");
        tmp.mkdir("d/data");
        tmp.mkdir("d/lib");
        ASSERT_TRUE(dos::add_drive('C', tmp / "c", "work"));
        ASSERT_TRUE(dos::add_drive('D', tmp / "d", "data"));
        unsigned n;
        dos::_dos_setdrive(3, &n);
    }

    static std::string cwd_of(unsigned drive) {
        unsigned was, n;
        dos::_dos_getdrive(&was);
        dos::_dos_setdrive(drive, &n);
        char buf[dos::MAX_PATH];
        std::string s = dos::getcwd(buf, sizeof buf) ? buf : "<none>";
        dos::_dos_setdrive(was, &n);
        return s;
    }

    // verpat's result, checking that it left the drives as it found them.
    std::string run(const std::string& pattern) {
        unsigned drive_before;
        dos::_dos_getdrive(&drive_before);
        std::string c = cwd_of(3), d = cwd_of(4);
        std::string arg = pattern;
        char out[VERPAT_SIZE];
        char* r = verpat(arg.data(), out);
        EXPECT_EQ(r, out);
        unsigned drive_after;
        dos::_dos_getdrive(&drive_after);
        EXPECT_EQ(drive_after, drive_before) << pattern;
        EXPECT_EQ(cwd_of(3), c) << pattern;
        EXPECT_EQ(cwd_of(4), d) << pattern;
        upcased = arg;
        return out;
    }

    TempDir tmp;
    std::string upcased;
};

TEST_F(Verpat, ResolvesThePatternsDirectory) {
    const struct {
        const char* pattern;
        const char* want;
    } cases[] = {
        {"*.NG", "C:\\WORK\\"},
        {"X.X", "C:\\WORK\\"},
        {"SUB\\*.NG", "C:\\WORK\\SUB\\"},
        {"SUB/*.NG", "C:\\WORK\\SUB\\"},
        {"..\\*.NG", "C:\\"},
        {"\\*.NG", "C:\\"},
        {"C:\\WORK\\SUB\\*.NG", "C:\\WORK\\SUB\\"},
        {"C:SUB\\*.NG", "C:\\WORK\\SUB\\"},
        {"D:*.NG", "D:\\DATA\\"},
        {"D:\\LIB\\*.NG", "D:\\LIB\\"},
        {"D:..\\LIB\\.\\*.NG", "D:\\LIB\\"},
        {"NOSUCH\\*.NG", "C:NOSUCH\\"},
        {"\\NOSUCH\\*.NG", "C:\\NOSUCH\\"},
        {"Q:*.NG", "Q:\\WORK\\"},
        {"Q:\\LIB\\*.NG", "Q:\\LIB\\"},
        {"sub\\*.ng", "C:\\WORK\\SUB\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.pattern), c.want) << c.pattern;
}

TEST_F(Verpat, UpperCasesTheArgumentInPlace) {
    EXPECT_EQ(run("sub\\*.ng"), "C:\\WORK\\SUB\\");
    EXPECT_EQ(upcased, "SUB\\*.NG");
}

TEST_F(Verpat, GivesOneBackslashAtARoot) {
    ASSERT_EQ(dos::chdir("C:\\"), 0);
    ASSERT_EQ(dos::chdir("D:\\"), 0);
    EXPECT_EQ(run("*.NG"), "C:\\");
    EXPECT_EQ(run("D:*.NG"), "D:\\");
    EXPECT_EQ(run("D:LIB\\*.NG"), "D:\\LIB\\");
}

TEST_F(Verpat, WorksFromTheOtherDrive) {
    unsigned n;
    dos::_dos_setdrive(4, &n);
    EXPECT_EQ(run("*.NG"), "D:\\DATA\\");
    EXPECT_EQ(run("C:SUB\\*.NG"), "C:\\WORK\\SUB\\");
    EXPECT_EQ(run("C:*.NG"), "C:\\WORK\\");
}

TEST_F(Verpat, SurvivesOverlongAndDegeneratePatterns) {
    const std::string cases[] = {
        std::string(10000, 'A'),
        std::string(10000, '\\'),
        "C:" + std::string(9000, '/') + "*.NG",
        [] {
            std::string s;
            while (s.size() < 10000) s += "..\\";
            return s + "*.NG";
        }(),
        [] {
            std::string s;
            while (s.size() < 5000) s += "SUB\\..\\";
            return s;
        }(),
        [] {
            std::string s;
            while (s.size() < 4101) s += "SUB\\";
            return s + "*.NG";
        }(),
        "",
        ":",
        "\\",
        "C:",
    };
    for (const std::string& p : cases) {
        std::string out = run(p);
        EXPECT_LT(out.size(), VERPAT_SIZE);
        EXPECT_EQ(out.back(), '\\') << p.substr(0, 40);
    }
}

}  // namespace
