/*
 * Builds two imitated drives from a temporary host tree and checks the directory verpat gives for
 * patterns on them. Each test gets a fresh fixture whose SetUp registers C: and D: before a
 * pattern runs. Patterns then go through run_verpat, which also checks that the drives are left as
 * they were.
 */
#include "pathlib/pathlib.h"
#include "platform/test_drives.h"
#include "tempdir.h"
#include "verpat_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The drives of verpat_cases.h, imitated: the host names are lower case.
// C:\WORK and D:\DATA are the drives' current directories.
class Verpat : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.mkdir("c/work/sub");
        tmp.mkdir("d/data");
        tmp.mkdir("d/lib");
        ASSERT_TRUE(dos::add_drive('C', (tmp / "c").c_str(), "work"));
        ASSERT_TRUE(dos::add_drive('D', (tmp / "d").c_str(), "data"));
        unsigned n;
        dos::_dos_setdrive(3, &n);
    }

    std::string run(const std::string& pattern) { return run_verpat(pattern, &upcased); }

    TempDir tmp;
    std::string upcased;
};

TEST_F(Verpat, ResolvesThePatternsDirectory) { expect_verpat_cases(); }

// A host directory whose name holds a backslash has no DOS name: nothing
// that lies in it, or is named from it, can be resolved.
TEST_F(Verpat, GivesNothingWhereACurrentDirectoryHasNoDosName) {
    tmp.mkdir("d/a\\b");
    tmp.mkdir("c/x\\y");
    // Adding D: again changes its current directory; C: stays in WORK, so a bare pattern on drive
    // 3 still resolves until C: changes below.
    ASSERT_TRUE(dos::add_drive('D', (tmp / "d").c_str(), "a\\b"));
    // An unnameable current directory on the default drive defeats even a full path on C:, while
    // from drive 3 a full path on D: still resolves.
    const struct {
        unsigned drive;
        const char* pattern;
        const char* want;
    } cases[] = {
        {3, "D:*.NG", ""},
        {3, "D:SUB\\*.NG", ""},
        {3, "D:\\LIB\\*.NG", "D:\\LIB\\"},
        {3, "*.NG", "C:\\WORK\\"},
        {4, "*.NG", ""},
        {4, "C:*.NG", ""},
        {4, "C:\\WORK\\*.NG", ""},
    };
    for (const auto& c : cases) {
        unsigned n;
        dos::_dos_setdrive(c.drive, &n);
        EXPECT_EQ(run(c.pattern), c.want) << c.drive << " " << c.pattern;
    }
    ASSERT_TRUE(dos::add_drive('C', (tmp / "c").c_str(), "x\\y"));
    dos::_dos_setdrive(3, nullptr);
    EXPECT_EQ(run("*.NG"), "");
    EXPECT_EQ(run("D:*.NG"), "");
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
            // Seven characters a turn, so 715 turns give 5005: a long pattern whose steps cancel
            // out in pairs.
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
        // Strictly less, since the buffer of VERPAT_SIZE must also hold the terminating NUL.
        EXPECT_LT(out.size(), VERPAT_SIZE);
        EXPECT_EQ(out.back(), '\\') << p.substr(0, 40);
    }
}

}  // namespace
