// The path routines on the system's own drives: C:, and D: mapped by the
// test runner onto an empty directory; there is no Q:.
#include "platform/dos.h"
#include "tests/verpat_cases.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Bit 0 of the mask stands for A:, so D: is tested by shifting right by 3.
bool has_drive(char letter) { return GetLogicalDrives() >> (letter - 'A') & 1; }

class RealDrives : public ::testing::Test {
protected:
    void SetUp() override {
        if (!has_drive('D')) GTEST_SKIP() << "no drive D: mapped";
        ASSERT_FALSE(has_drive('Q'));
        for (const char* d : {"C:\\WORK", "C:\\WORK\\SUB", "D:\\DATA", "D:\\LIB"}) CreateDirectoryA(d, nullptr);
    }
};

TEST_F(RealDrives, VerpatResolvesThePatternsDirectory) { expect_verpat_cases(); }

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
