/*
 * Checks the file search with DOS rules over a POSIX host folder. The first tests call the mask
 * matcher alone on pairs of mask and name; the rest make host files in a temporary folder mounted
 * as C: and ask for them by DOS names. Where a list of names is enough, names() runs the whole
 * search; tests that look at sizes, attributes, errors or a change midway call findfirst and
 * findnext themselves. The last two move the current directory and read it back.
 */
#include "platform/imitation/search.h"
#include "platform/stream.h"
#include "platform/test_drives.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

TEST(WildMatch, FollowsTheDosRules) {
    // A ? may stand for nothing at the end of the base or the extension, so TOOL?.NG takes
    // TOOL.NG, but not before a further character, so T?OLS.NG refuses TOLS.NG. It does not take a
    // dot: A?B refuses A.B. A mask that ends in a dot asks for an empty extension, so *. takes
    // NOEXT and refuses TOOLS.NG.
    const struct {
        const char* mask;
        const char* name;
        bool want;
    } cases[] = {
        {"*.NG", "TOOLS.NG", true},
        {"*.NG", "tools.ng", true},
        {"*.NG", "TOOLS.NGX", false},
        {"*.NG", "TOOLS", false},
        {"*.*", "TOOLS", true},
        {"*.*", "TOOLS.NG", true},
        {"*.*", "A.B.C", true},
        {"*", "TOOLS.NG", true},
        {"TOOLS.*", "TOOLS", true},
        {"TOOLS.*", "TOOLS.NG", true},
        {"TOOLS.*", "TOOLSX", false},
        {"T?OLS.NG", "TOOLS.NG", true},
        {"T?OLS.NG", "TOLS.NG", false},
        {"?", "", true},
        {"TOOL?.NG", "TOOL.NG", true},
        {"TOOL?.NG", "TOOLS.NG", true},
        {"TOOL?.NG", "TOOLSS.NG", false},
        {"TOOLS.NG?", "TOOLS.NG", true},
        {"TOOLS.NG?", "TOOLS.NGX", true},
        {"A?B", "A.B", false},
        {"??", "A", true},
        {"*.", "NOEXT", true},
        {"*.", "TOOLS.NG", false},
        {"NOEXT.", "NOEXT", true},
        {"NOEXT.", "NOEXT.NG", false},
        {"NOEXT.??", "NOEXT", true},
        {"NOEXT.?G", "NOEXT", false},
        {"*", "", true},
        {"A*B*C", "AXXBYYC", true},
        {"A*B*C", "AXXBYYCD", false},
        {"*LONG*NAME*", "A-VERY-LONG-FILE-NAME.NG", true},
        {"REF.NG", "ref.ng", true},
        {"REF.NG", "REF.NG.BAK", false},
        // ? is one character of a UTF-8 name, and one byte of any other.
        {"?.NG", "\xE8\xA1\xA8.NG", true},            // 表.NG
        {"??.NG", "\xE8\xA1\xA8.NG", true},
        {"?.NG", "\xEF\xBC\xA2\xE8\xA1\xA8.NG", false},
        {"?\xE8\xA1\xA8.NG", "\xC3\xA9\xE8\xA1\xA8.NG", true},   // é表.NG
        {"?.NG", "\xE8\xA1.NG", false},               // not UTF-8: two bytes
        {"??.NG", "\xE8\xA1.NG", true},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::wild_match(c.mask, c.name), c.want) << c.mask << " " << c.name;
}

// Masks of many stars, where a matcher that tries every way to share the
// name among them would never finish: each still gets the right answer.
TEST(WildMatch, AnswersRightlyOnManyStars) {
    const auto times = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    const std::string stars(5000, '*'), a255(255, 'A');
    // The repeat counts sit on the edge of what 255 characters can fill. Each *A needs one A of
    // its own, so 255 pairs just fit and 256 cannot. With a B at the end each ? must take a
    // character too, so 256 pairs of *? and the B need 257 characters where the name has 256.
    const struct {
        std::string mask, name;
        bool want;
    } cases[] = {
        {stars, a255, true},
        {stars + "X", a255, false},
        {stars + "A", a255, true},
        {"X" + stars, a255, false},
        {times("*A", 255), a255, true},
        {times("*A", 256), a255, false},
        {times("*A", 200) + "*B", std::string(254, 'A') + "B", true},
        {times("*A", 200) + "*B", a255, false},
        {times("*?", 255), a255, true},
        {times("*?", 255) + "B", a255 + "B", true},
        {times("*?", 256) + "B", a255 + "B", false},
        {stars + ".NG", "TOOLS.NG", true},
        {stars + ".NG", "TOOLS.NGX", false},
        {stars + "." + stars, "TOOLS", true},   // an empty extension
        {times("*.", 2) + "NG", "A.B.NG", true},
        {times("*.", 3) + "NG", "A.B.NG", false},
        {times("*.", 3) + "NG", "A.B.C.NG", true},
    };
    // The lengths are printed because many of these masks look alike in their first 12 characters.
    for (const auto& c : cases)
        EXPECT_EQ(dos::wild_match(c.mask.c_str(), c.name.c_str()), c.want)
            << c.mask.substr(0, 12) << "... (" << c.mask.size() << ") " << c.name.substr(0, 12) << "... ("
            << c.name.size() << ")";
}

// Gives each test a folder of its own as drive C:, since gtest builds a new fixture object for
// every test. A fatal failure in SetUp keeps the test's body from running without the drive.
class Search : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dos::add_drive('C', tmp.path().c_str(), "")); }

    // Gives the names a whole search finds, in the order it reports them. The first call already
    // fills f, hence the do loop. 0xFF sets every attribute bit, so subfolders are listed as well.
    // A search that fails at once gives an empty list, the same as one that finds nothing.
    std::vector<std::string> names(const char* pattern) {
        std::vector<std::string> found;
        dos::find_t f;
        if (dos::_dos_findfirst(pattern, 0xFF, &f) == 0) {
            do found.push_back(f.name);
            while (dos::_dos_findnext(&f) == 0);
        }
        return found;
    }

    TempDir tmp;
};

using Names = std::vector<std::string>;

// The three spellings of alpha.ng are separate files on a case-sensitive host but one DOS name, so
// they must come out as a single ALPHA.NG.
TEST_F(Search, ReportsSortedUpperCaseNamesOnce) {
    tmp.write("zeta.ng", "z");
    tmp.write("Alpha.ng", "a");
    tmp.write("ALPHA.NG", "A");
    tmp.write("alpha.ng", "aa");
    tmp.write("notes", "");
    // A backslash is an ordinary character in a host file name, but in a DOS name it would read as
    // a path, so neither *.NG nor *.* may report this file.
    tmp.write("..\\..\\EVIL.NG", "x");
    tmp.mkdir("sub.ng");
    EXPECT_EQ(names("*.NG"), (Names{"ALPHA.NG", "SUB.NG", "ZETA.NG"}));
    EXPECT_EQ(names("*.*"), (Names{"ALPHA.NG", "NOTES", "SUB.NG", "ZETA.NG"}));
    EXPECT_EQ(names("alpha.ng"), (Names{"ALPHA.NG"}));
    EXPECT_EQ(names("NOTES.*"), (Names{"NOTES"}));
    EXPECT_EQ(names("notes."), (Names{"NOTES"}));
    EXPECT_EQ(names("*."), (Names{"NOTES"}));
    EXPECT_EQ(names("ZETA?.NG"), (Names{"ZETA.NG"}));
    EXPECT_EQ(names("C:\\*.NG"), names("*.NG"));
    EXPECT_EQ(names("*.TXT"), Names{});
}

// NOEXT. names NOEXT; a dot after an extension is the name's own, and
// finds only a name that ends in it, as *.* would show it.
TEST_F(Search, ANameEndingInADotAfterItsExtensionIsFoundAsItStands) {
    tmp.write("t.ng.", "x");
    tmp.write("T.NG", "y");
    tmp.write("NOEXT", "");
    // T.NG is there as well, so this also shows that the dot at the end is not dropped.
    EXPECT_EQ(names("T.NG."), Names{"T.NG."});
    EXPECT_EQ(names("noext."), Names{"NOEXT"});
    EXPECT_EQ(names("NOEXT.NG."), Names{});
}

TEST_F(Search, TellsWhatTheListingTellsAndLooksAtLinks) {
    // A regular file's size is not looked for; a link is looked through.
    // The links show which of the names for one DOS name the search took.
    tmp.write("Alpha.ng", "four");
    // Each size marks one host file: 6 or 4 bytes for the two spellings of ALPHA.NG, 2 or 1 for
    // those of BETA.NG. The link targets have no extension, so *.NG passes them by.
    tmp.write("six", "six666");
    ASSERT_EQ(symlink("six", (tmp / "ALPHA.NG").c_str()), 0);
    tmp.write("two", "22");
    ASSERT_EQ(symlink("two", (tmp / "Beta.ng").c_str()), 0);
    tmp.write("beta.ng", "1");
    tmp.mkdir("dir.ng");
    ASSERT_EQ(symlink("dir.ng", (tmp / "linked.ng").c_str()), 0);
    tmp.write("plain.ng", "12345");
    dos::find_t f;
    ASSERT_EQ(dos::_dos_findfirst("*.NG", 0xFF, &f), 0u);
    EXPECT_STREQ(f.name, "ALPHA.NG");
    EXPECT_EQ(f.size, 6);   // the entry named exactly ALPHA.NG
    ASSERT_EQ(dos::_dos_findnext(&f), 0u);
    EXPECT_STREQ(f.name, "BETA.NG");
    EXPECT_EQ(f.size, 2);   // else the smallest name: "Beta.ng" < "beta.ng"
    for (const char* dir : {"DIR.NG", "LINKED.NG"}) {
        ASSERT_EQ(dos::_dos_findnext(&f), 0u);
        EXPECT_STREQ(f.name, dir);
        EXPECT_EQ(f.attrib & dos::A_SUBDIR, dos::A_SUBDIR) << dir;
    }
    ASSERT_EQ(dos::_dos_findnext(&f), 0u);
    EXPECT_STREQ(f.name, "PLAIN.NG");
    EXPECT_EQ(f.attrib, dos::A_NORMAL);
    EXPECT_TRUE(f.size == 5 || f.size == dos::SIZE_UNTOLD) << f.size;   // the open tells
    EXPECT_NE(dos::_dos_findnext(&f), 0u);
}

// As on Windows (tests/win32/open_test.cpp): the search and the open
// reach the same one of the names that differ only in case.
TEST_F(Search, TheSearchAndTheOpenTakeTheSameCaseVariant) {
    // Each file holds its own host name, so the text read back tells which spelling was opened. No
    // spelling is exactly GAMMA.NG, so the smallest in byte order wins: GAMMA.nG, as capitals come
    // before small letters.
    for (const char* name : {"Beta.ng", "beta.ng", "Gamma.ng", "gamma.ng", "GAMMA.nG"}) tmp.write(name, name);
    Names found, texts;
    dos::find_t f;
    for (unsigned got = dos::_dos_findfirst("*.NG", 0xFF, &f); got == 0; got = dos::_dos_findnext(&f)) {
        found.push_back(f.name);
        dos::InFile in;
        ASSERT_EQ(in.open((std::string("C:\\") + f.name).c_str()), dos::InFile::OPENED) << f.name;
        std::string text(64, '\0');
        int err;
        // Cuts the text to the bytes that came, 7 for Beta.ng; otherwise the rest of the 64 zeros
        // would spoil the comparison.
        text.resize(in.read(&text[0], text.size(), &err));
        EXPECT_EQ(err, 0) << f.name;
        texts.push_back(text);
    }
    EXPECT_EQ(found, (Names{"BETA.NG", "GAMMA.NG"}));
    EXPECT_EQ(texts, (Names{"Beta.ng", "GAMMA.nG"}));
}

TEST_F(Search, TakesItsMatchesAtTheStart) {
    tmp.write("a.ng", "");
    tmp.write("c.ng", "");
    dos::find_t f;
    ASSERT_EQ(dos::_dos_findfirst("*.NG", 0xFF, &f), 0u);
    // Made between the first and the next call: a search that read the folder step by step could
    // report it. The new search at the end does find it.
    tmp.write("b.ng", "");
    Names seen{f.name};
    while (dos::_dos_findnext(&f) == 0) seen.push_back(f.name);
    EXPECT_EQ(seen, (Names{"A.NG", "C.NG"}));
    EXPECT_EQ(names("*.NG"), (Names{"A.NG", "B.NG", "C.NG"}));
}

TEST_F(Search, FindsNothingWhereThereIsNothing) {
    tmp.mkdir("sub");
    tmp.write("sub/x.ng", "");
    EXPECT_EQ(names("SUB\\*.NG"), (Names{"X.NG"}));
    EXPECT_EQ(names("SUB\\"), Names{});
    EXPECT_EQ(names("NOSUCH\\*.NG"), Names{});
    EXPECT_EQ(names("Q:*.NG"), Names{});
    // Here a file stands where the path needs a folder.
    EXPECT_EQ(names("SUB\\X.NG\\*.*"), Names{});
    EXPECT_EQ(names(("SUB\\" + std::string(10000, '?')).c_str()), Names{});
    EXPECT_EQ(names("."), Names{});
    EXPECT_EQ(names(".."), Names{});
}

// A folder that may be passed through but not listed (0311 for its
// owner): the search gives which and why, and says nothing itself.
TEST_F(Search, GivesTheDirectoryThatCannotBeListed) {
    if (geteuid() == 0) GTEST_SKIP() << "root lists every directory";
    tmp.mkdir("locked/sub");
    ASSERT_EQ(chmod((tmp / "locked").c_str(), 0311), 0);
    dos::find_t f;
    dos::Unlisted unlisted;
    unsigned got = dos::_dos_findfirst("LOCKED\\*.NG", 0xFF, &f, &unlisted);
    // The rights go back before the checks, so that whatever has to list the folder later, such as
    // clearing the temporary tree, can do so.
    chmod((tmp / "locked").c_str(), 0755);
    EXPECT_EQ(got, dos::CANNOT_LIST);
    EXPECT_STREQ(unlisted.where, "C:\\LOCKED");
    EXPECT_EQ(unlisted.err, EACCES);
}

TEST_F(Search, ChdirFollowsNamesInAnyCase) {
    tmp.mkdir("Data/Deep");
    ASSERT_EQ(dos::chdir("data\\DEEP"), 0);
    char buf[dos::MAX_PATHLEN];
    ASSERT_TRUE(dos::getcwd(buf, sizeof buf));
    EXPECT_STREQ(buf, "C:\\DATA\\DEEP");
    // Two of the four steps up reach the root; the other two stay there and still count as
    // success.
    EXPECT_EQ(dos::chdir("..\\..\\..\\.."), 0);   // the root holds
    ASSERT_TRUE(dos::getcwd(buf, sizeof buf));
    EXPECT_STREQ(buf, "C:\\");
    EXPECT_EQ(dos::chdir("NOSUCH"), -1);
    EXPECT_EQ(dos::getcwd(buf, 3), nullptr);   // "C:\" and its NUL need 4
    // Four bytes are just enough, and the answer also shows that the failed chdir left the current
    // directory alone.
    EXPECT_STREQ(dos::getcwd(buf, 4), "C:\\");
}

// C:\WORKSHOP starts with the text of C:\WORK, so a comparison that does not stop at a whole path
// part would take one for the other.
TEST_F(Search, APathThatBeginsLikeTheCurrentDirectoryIsNotIt) {
    tmp.mkdir("work/sub");
    tmp.mkdir("workshop");
    ASSERT_EQ(dos::chdir("C:\\WORK"), 0);
    char buf[dos::MAX_PATHLEN];
    const struct {
        const char* path;
        const char* cwd;
    } cases[] = {
        {"C:\\WORKSHOP", "C:\\WORKSHOP"},
        {"C:\\WORK\\SUB", "C:\\WORK\\SUB"},
        {"C:\\WORK\\SUB\\..\\..\\WORKSHOP\\", "C:\\WORKSHOP"},
        {"C:\\WORK", "C:\\WORK"},
    };
    for (const auto& c : cases) {
        // Every case starts from C:\WORK again, because the one before may have moved away.
        ASSERT_EQ(dos::chdir("C:\\WORK"), 0);
        EXPECT_EQ(dos::chdir(c.path), 0) << c.path;
        EXPECT_STREQ(dos::getcwd(buf, sizeof buf), c.cwd) << c.path;
    }
    ASSERT_EQ(dos::chdir("C:\\WORK"), 0);
    // The workshop folder is empty and work holds sub, so a SUB in this list would mean that the
    // wrong folder was searched.
    EXPECT_EQ(names("C:\\WORKSHOP\\*.*"), Names{});
    EXPECT_EQ(names("C:\\WORK\\*.*"), (Names{"SUB"}));
}

}  // namespace
