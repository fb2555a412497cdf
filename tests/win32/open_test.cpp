// Opening a database: why it failed, and its size as the open file tells.
#include "platform/dos.h"
#include "platform/stream.h"
#include "tests/win32/wfiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

namespace {

class Open : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wtest::has_drive('D')) GTEST_SKIP() << "no drive D: mapped";
        ASSERT_TRUE(wtest::fresh_dir(L"D:\\OPEN"));
    }
    std::unique_ptr<dos::InFile> in = std::make_unique<dos::InFile>();
};

// Names that a host's file system allows and Wine shows as they are, but
// that the system will not open as files (A:B.NG names a stream of A).
TEST_F(Open, ANameTheSystemWillNotTakeIsSaidToBeSo) {
    for (const char* name : {"A:B.NG", "A<B.NG", "A>B.NG", "A|B.NG", "A\"B.NG", "A?B.NG", "A*B.NG"}) {
        EXPECT_EQ(in->open((std::string("D:\\OPEN\\") + name).c_str()), dos::InFile::FAILED) << name;
        EXPECT_STREQ(dos::error_text(in->error()), "name not valid on Windows") << name;
    }
    EXPECT_EQ(in->open("D:\\OPEN\\NOSUCH.NG"), dos::InFile::FAILED);
    EXPECT_STREQ(dos::error_text(in->error()), "No such file or directory");
}

TEST_F(Open, TheSizeIsTheOpenFilesNotTheDirectoryEntrys) {
    ASSERT_TRUE(wtest::put(L"D:\\OPEN\\GROWS.NG", "short"));
    dos::find_t found;
    ASSERT_EQ(dos::_dos_findfirst("D:\\OPEN\\GROWS.NG", 0xFF, &found), 0u);
    EXPECT_EQ(found.size, 5);
    ASSERT_TRUE(wtest::put(L"D:\\OPEN\\GROWS.NG", "grown longer"));
    ASSERT_EQ(in->open("D:\\OPEN\\GROWS.NG"), dos::InFile::OPENED);
    EXPECT_EQ(in->size(), 12);
    in->close();
}

}  // namespace

// D:\CASE is made by the test runner from the host's side, a case-sensitive
// folder: Beta.ng and beta.ng, Gamma.ng, gamma.ng and GAMMA.nG, each
// holding its own name.  The search picks as on Linux (the name in upper
// case, else the byte-wise smallest), and the open reaches the file picked.
TEST(CaseVariants, TheSearchAndTheOpenTakeTheNameLinuxTakes) {
    if (!wtest::exists(L"D:\\CASE")) GTEST_SKIP() << "no host names made in D:\\CASE";
    for (const char* pattern : {"D:\\CASE\\*.NG", "D:\\CASE\\*.*"}) {
        std::vector<std::string> names, texts;
        dos::find_t f;
        for (unsigned got = dos::_dos_findfirst(pattern, 0xFF, &f); got == 0; got = dos::_dos_findnext(&f)) {
            names.push_back(f.name);
            auto in = std::make_unique<dos::InFile>();
            ASSERT_EQ(in->open((std::string("D:\\CASE\\") + f.name).c_str()), dos::InFile::OPENED) << f.name;
            std::string text(64, '\0');
            int err;
            text.resize(in->read(&text[0], text.size(), &err));
            EXPECT_EQ(err, 0) << f.name;
            texts.push_back(text);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"BETA.NG", "GAMMA.NG"})) << pattern;
        EXPECT_EQ(texts, (std::vector<std::string>{"Beta.ng", "GAMMA.nG"})) << pattern;
    }
}
