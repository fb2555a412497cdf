// Opening a database: why it failed, and its size as the open file tells.
#include "platform/dos.h"
#include "platform/stream.h"
#include "tests/win32/wfiles.h"

#include <gtest/gtest.h>

#include <memory>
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
// that the system will not open.
TEST_F(Open, ANameTheSystemWillNotTakeIsSaidToBeSo) {
    for (const char* name : {"A<B.NG", "A>B.NG", "A|B.NG", "A\"B.NG", "A?B.NG", "A*B.NG"}) {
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
