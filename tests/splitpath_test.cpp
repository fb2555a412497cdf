/*
 * Splits DOS paths into drive, folder, name and extension; the last dot begins the extension.
 */
#include "platform/dos.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitPath, SplitsPathsWithinItsBuffers) {
    char drive[dos::MAX_DRIVE], dir[dos::MAX_DIR], fname[dos::MAX_FNAME], ext[dos::MAX_EXT];
    // Long parts are cut to fit: LONGFILENAME to 8 characters, .TEXT to its dot and 3.
    dos::_splitpath("C:\\WORK/SUB\\LONGFILENAME.TEXT", drive, dir, fname, ext);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(dir, "\\WORK/SUB\\");
    EXPECT_STREQ(fname, "LONGFILE");
    EXPECT_STREQ(ext, ".TEX");
    dos::_splitpath("..\\A.B.C", drive, dir, fname, ext);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, "..\\");
    EXPECT_STREQ(fname, "A.B");
    EXPECT_STREQ(ext, ".C");
}

}  // namespace
