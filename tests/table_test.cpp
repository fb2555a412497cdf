#include "convert/state.h"

#include <gtest/gtest.h>

#include <map>

// Every entry is its index XOR 0x1A but for the seven that carry the line
// end and the space run, or stand for values that are dropped.
TEST(Table, IsIndexXor1AButForSevenEntries) {
    const std::map<unsigned, unsigned> kept = {{0x05, 0x05}, {0x10, 0x10}, {0x12, 0x0C}, {0x13, 0x13},
                                               {0x16, 0x16}, {0x1A, 0x1A}, {0xE5, 0x09}};
    for (unsigned i = 0; i < 256; ++i) {
        auto k = kept.find(i);
        unsigned want = k != kept.end() ? k->second : i ^ 0x1A;
        EXPECT_EQ(Table[i], want) << "index 0x" << std::hex << i;
    }
}

TEST(Table, NoEntryIsZeroAndOnlyTwoEndALine) {
    int line_ends = 0, space_runs = 0;
    for (unsigned i = 0; i < 256; ++i) {
        EXPECT_NE(Table[i], 0) << i;
        line_ends += Table[i] == 26;
        space_runs += Table[i] == 9;
    }
    EXPECT_EQ(line_ends, 2);    // 0x00 and 0x1A
    EXPECT_EQ(space_runs, 1);   // 0xE5
}
