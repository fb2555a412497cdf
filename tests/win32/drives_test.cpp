// The path routines on the system's own drives: C:, and D: mapped by the
// test runner onto an empty directory; there is no Q:.
#include "platform/dos.h"
#include "tests/verpat_cases.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

bool has_drive(char letter) { return GetLogicalDrives() >> (letter - 'A') & 1; }

class RealDrives : public ::testing::Test {
protected:
    void SetUp() override {
        if (!has_drive('D')) GTEST_SKIP() << "no drive D: mapped";
        ASSERT_FALSE(has_drive('Q'));
        for (const char* d : {"C:\\WORK", "C:\\WORK\\SUB", "D:\\DATA", "D:\\LIB"}) CreateDirectoryA(d, nullptr);
        ASSERT_EQ(dos::chdir("C:\\WORK"), 0);
        ASSERT_EQ(dos::chdir("D:\\DATA"), 0);
        unsigned n;
        dos::_dos_setdrive(3, &n);
    }
    std::string run(const std::string& pattern) { return run_verpat(pattern, &upcased); }
    std::string upcased;
};

TEST_F(RealDrives, VerpatResolvesThePatternsDirectory) {
    for (const auto& c : kVerpatCases) EXPECT_EQ(run(c.pattern), c.want) << c.pattern;
    EXPECT_EQ(run("sub\\*.ng"), "C:\\WORK\\SUB\\");
    EXPECT_EQ(upcased, "SUB\\*.NG");
}

TEST_F(RealDrives, VerpatGivesOneBackslashAtARoot) {
    ASSERT_EQ(dos::chdir("C:\\"), 0);
    ASSERT_EQ(dos::chdir("D:\\"), 0);
    for (const auto& c : kRootCases) EXPECT_EQ(run(c.pattern), c.want) << c.pattern;
}

TEST_F(RealDrives, EveryLetterThatExistsIsADrive) {
    unsigned n, d;
    dos::_dos_setdrive(4, &n);
    dos::_dos_getdrive(&d);
    EXPECT_EQ(d, 4u);
    dos::_dos_setdrive(17, &n);   // Q:
    dos::_dos_getdrive(&d);
    EXPECT_EQ(d, 4u);
    dos::_dos_setdrive(3, &n);
}

}  // namespace
