/*
 * Runs strmfe on a copy of each name and checks the rewritten buffer and the returned pointer,
 * which must point at the new extension past its dot.
 */
#include "pathlib/pathlib.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Strmfe, ReplacesOrAddsTheExtension) {
    const struct {
        const char* name;
        const char* want;
    } cases[] = {
        {"REF.NG", "REF.TXT"},
        {"REF", "REF.TXT"},
        {"REF.", "REF.TXT"},
        {"..\\REF", "..\\REF.TXT"},
        {"C:\\WORK\\.\\REF", "C:\\WORK\\.\\REF.TXT"},
        {"C:\\MY.DIR\\REF", "C:\\MY.DIR\\REF.TXT"},
        {"C:\\MY.DIR\\REF.NG", "C:\\MY.DIR\\REF.TXT"},
        {"C:\\WORK\\A.LONGEXTENSION", "C:\\WORK\\A.TXT"},
    };
    for (const auto& c : cases) {
        char buf[64];
        // strmfe edits its argument in place, so it cannot be given the literal.
        std::strcpy(buf, c.name);
        char* ext = strmfe(buf, "TXT");
        EXPECT_STREQ(buf, c.want) << c.name;
        EXPECT_STREQ(ext, "TXT") << c.name;
    }
}
