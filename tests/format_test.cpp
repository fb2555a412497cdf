/*
 * Checks the pieces into which dos::format_pieces splits a printf-like format. formatted() joins
 * them and brackets those flagged as arguments, so each expected string shows the text and also
 * which part of it came from a %s. Numbers and padding must stay outside the brackets.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The pieces joined, the text of each %s in [brackets].
std::string formatted(const char* f, ...) {
    std::string out;
    va_list args;
    va_start(args, f);
    dos::format_pieces(f, args, [&](const char* s, std::size_t n, bool argument) {
        if (argument) out += '[';
        out.append(s, n);
        if (argument) out += ']';
    });
    va_end(args);
    return out;
}

TEST(Format, WritesTheProgramsConversions) {
    EXPECT_EQ(formatted("%s%s", "C:\\WORK\\", "TOOLS.NG"), "[C:\\WORK\\][TOOLS.NG]");
    EXPECT_EQ(formatted("I Dont Know   : %d\n", -32768), "I Dont Know   : -32768\n");
    EXPECT_EQ(formatted("%d %d", 0, INT_MIN), "0 -2147483648");
    EXPECT_EQ(formatted("%ld \r", LONG_MAX), std::to_string(LONG_MAX) + " \r");
    EXPECT_EQ(formatted("%ld", LONG_MIN), std::to_string(LONG_MIN));
    // The argument's one blank, 19 of padding and the format's own: 20 follow the bracket.
    EXPECT_EQ(formatted("%-20s \r", " "), "[ ]                    \r");
    EXPECT_EQ(formatted("%5s|%-3d|%4d", "ab", 7, -7), "   [ab]|7  |  -7");
    // A width is a minimum: longer text is not cut.
    EXPECT_EQ(formatted("%2s", "longer"), "[longer]");
    EXPECT_EQ(formatted("100%%"), "100%");
    EXPECT_EQ(formatted("no conversion\n"), "no conversion\n");
}

TEST(Format, WritesOtherConversionsAsTheyStand) {
    // No arguments are passed, so these must take none from the list.
    EXPECT_EQ(formatted("%x|%5.2f|%"), "%x|%5.2f|%");
}

TEST(Format, PadsToAnyWidthWithoutABuffer) {
    std::string wide = formatted("%-40s|", "x");
    EXPECT_EQ(wide, "[x]" + std::string(39, ' ') + "|");
    std::string path(5000, 'P');
    EXPECT_EQ(formatted("File : %s\n", path.c_str()), "File : [" + path + "]\n");
}

}  // namespace
